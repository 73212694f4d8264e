// The dependency analysis made when a definition is loaded: counting the
// DEPENDS ON RULE / PROCEDURE statements of a body, and filling the rule
// record's dependency entries and its ON ENTRY, ON RETURN, ON MATCH and ON
// NOMATCH statements from one walk of the body.
#include "zekb_depend.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zepr_tree.h"

// The engine's protected operations, for the walk below.
class ZEKB_Depend_access : public ZEKB_Engine {
public:
    static char Status_of(long opcode) { return Status(opcode); }
    static long Count(zepr_tree* tree) { return Count_depends(tree, 0); }
};

namespace {

char ZEKB_Engine_status(long opcode)
{
    return ZEKB_Depend_access::Status_of(opcode);
}

long ZEKB_Engine_count(zepr_tree* tree)
{
    return ZEKB_Depend_access::Count(tree);
}

// The first BEFORE and the first AFTER INFERENCE node of tree in the order
// ZEPR_TreeOps::Find_opcode searches (a node, then its children from the
// first), both in one walk.
void Find_first_subclauses(zepr_tree* tree, zepr_tree*& before, zepr_tree*& after)
{
    if (tree->opcode == ZEKB_OP_BEFORE_INFERENCE) {
        if (!before)
            before = tree;
    } else if (tree->opcode == ZEKB_OP_AFTER_INFERENCE) {
        if (!after)
            after = tree;
    }
    if (tree->IsLeaf())
        return;
    for (unsigned i = 0; i < tree->count && !(before && after); ++i)
        Find_first_subclauses(tree->Child(i), before, after);
}

// The entry's BEFORE / AFTER INFERENCE subclauses, found once here instead
// of by a search of the statement every time it runs.
void Find_subclauses(zekb_depends_s& entry)
{
    entry.before = nullptr;
    entry.after = nullptr;
    Find_first_subclauses(entry.statement, entry.before, entry.after);
}

}  // namespace

char ZEKB_Engine::Status(long opcode)
{
    switch (opcode) {
    case ZEKB_OP_SUCCESS: return 1;
    case ZEKB_OP_ERROR: return 8;
    case ZEKB_OP_END_OF_DATA: return 4;
    case ZEKB_OP_NO_ACTION: return 2;
    default: return 0;
    }
}

long ZEKB_Engine::Count_depends(zepr_tree* tree, long n)
{
    if (!tree || tree->IsLeaf())
        return n;
    for (unsigned i = 0; i < tree->count; ++i) {
        zepr_tree* child = tree->Child(i);
        if (child->IsLeaf())
            continue;
        if (child->opcode == ZEKB_OP_DEPENDS_ON_RULE)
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
        case ZEKB_OP_ON_NOMATCH:
            record->on_nomatch = statement;
            n = Examine_tree(child, record, n);
            break;
        case ZEKB_OP_ON_MATCH:
            record->on_match = statement;
            n = Examine_tree(child, record, n);
            break;
        case ZEKB_OP_ON_ENTRY:
            record->on_entry = statement;
            n = Examine_tree(child, record, n);
            break;
        case ZEKB_OP_ON_RETURN:
            record->on_return = statement;
            n = Examine_tree(child, record, n);
            break;
        case ZEKB_OP_DEPENDS_ON_RULE: {
            // Count_depends sized the array for every such statement, so
            // the index stays inside it.
            if (n >= record->depends_count)
                break;
            zekb_depends_s& entry = record->depends[n++];
            entry.used = 1;
            entry.statement = child;
            entry.record = record;
            Find_subclauses(entry);
            for (unsigned k = 0; k < child->count; ++k) {
                zepr_tree* part = child->Child(k);
                if (part->IsLeaf())
                    continue;
                zepr_tree* clause = part->count > 0 ? part->Child(0) : nullptr;
                if (part->opcode >= ZEKB_OP_SUCCESS && part->opcode <= ZEKB_OP_NO_ACTION) {
                    entry.status_mask = static_cast<int8_t>(entry.status_mask | Status(part->opcode));
                } else if (part->opcode == ZEKB_OP_ON_MATCH_CLAUSE) {
                    entry.on_match = clause;
                    n = Examine_tree(part, record, n);
                } else if (part->opcode == ZEKB_OP_ON_NOMATCH_CLAUSE) {
                    entry.on_nomatch = clause;
                    n = Examine_tree(part, record, n);
                }
            }
            break;
        }
        default: n = Examine_tree(child, record, n); break;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Both in one walk, for loading

namespace {

// The record's ON statements and the entries in walking order, as
// Examine_tree finds them, plus the DEPENDS ON RULE statements that it does
// not reach (inside BEFORE / AFTER INFERENCE of one), which Count_depends
// counts.
// `left`: the nodes of the kinds looked for (ON ..., DEPENDS ON RULE) not
// yet met, when known (else negative): at zero nothing is left to find.
struct Analysis {
    rule* record;
    std::vector<zekb_depends_s>* entries;
    long unreached;
    long left;
};

// The nodes of tree and its subtrees that the walk looks for.
long Marks_in(const zepr_tree* tree)
{
    if (tree->IsLeaf())
        return 0;
    long n = zekb::Is_dependency_mark(tree->opcode) ? 1 : 0;
    for (unsigned i = 0; i < tree->count; ++i)
        n += Marks_in(tree->Child(i));
    return n;
}

void Analyse(zepr_tree* tree, Analysis& a)
{
    for (unsigned i = 0; i < tree->count; ++i) {
        if (a.left == 0)
            return;
        zepr_tree* child = tree->Child(i);
        if (child->IsLeaf())
            continue;
        zepr_tree* statement = child->count > 0 ? child->Child(0) : nullptr;
        if (zekb::Is_dependency_mark(child->opcode))
            --a.left;
        switch (child->opcode) {
        case ZEKB_OP_ON_NOMATCH: a.record->on_nomatch = statement; break;
        case ZEKB_OP_ON_MATCH: a.record->on_match = statement; break;
        case ZEKB_OP_ON_ENTRY: a.record->on_entry = statement; break;
        case ZEKB_OP_ON_RETURN: a.record->on_return = statement; break;
        case ZEKB_OP_DEPENDS_ON_RULE: {
            const std::size_t index = a.entries->size();
            a.entries->emplace_back();
            (*a.entries)[index].used = 1;
            (*a.entries)[index].statement = child;
            (*a.entries)[index].record = a.record;
            Find_subclauses((*a.entries)[index]);
            for (unsigned k = 0; k < child->count; ++k) {
                zepr_tree* part = child->Child(k);
                if (part->IsLeaf())
                    continue;
                zepr_tree* clause = part->count > 0 ? part->Child(0) : nullptr;
                zekb_depends_s& entry = (*a.entries)[index];
                if (part->opcode >= ZEKB_OP_SUCCESS && part->opcode <= ZEKB_OP_NO_ACTION) {
                    entry.status_mask = static_cast<int8_t>(entry.status_mask | ZEKB_Engine_status(part->opcode));
                } else if (part->opcode == ZEKB_OP_ON_MATCH_CLAUSE) {
                    entry.on_match = clause;
                    Analyse(part, a);
                } else if (part->opcode == ZEKB_OP_ON_NOMATCH_CLAUSE) {
                    (*a.entries)[index].on_nomatch = clause;
                    Analyse(part, a);
                } else {
                    a.unreached += ZEKB_Engine_count(part);
                    if (a.left > 0)
                        a.left -= Marks_in(part);
                }
            }
            continue;
        }
        default: break;
        }
        Analyse(child, a);
    }
}

}  // namespace

namespace zekb {

void Analyse_body(zepr_tree* body, rule* record, long marks)
{
    static std::vector<zekb_depends_s> entries;
    entries.clear();
    Analysis a{record, &entries, 0, marks};
    if (body && !body->IsLeaf())
        Analyse(body, a);
    const long count = static_cast<long>(entries.size()) + a.unreached;
    if (count > INT16_MAX)
        Fail(ZEKB_MSG_RANGE, static_cast<long>(INT16_MAX));
    if (count == 0)
        return;
    zekb_depends_s* array = New_depends(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i)
        array[i] = entries[i];
    record->depends = array;
    record->depends_count = static_cast<int16_t>(count);
}

}  // namespace zekb

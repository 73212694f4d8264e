// Ancestry, qualified names, child counts and status texts of repository
// objects.
#include "zeob_hierarchy.h"

#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zeut_utility.h"
#include "zeva_int.h"

namespace {

// Walks ZE_OBJECT upwards from an object to its root and builds qualified names from the result;
// it also counts children and puts status bits into words. zeob_load_hierarchy fills a record
// ordered from the root down, and zeob_format_name joins its names from a chosen level, quoting
// them through zeob_sql_name on request.
const ZEDB_Statement kSelectParent("SELECT ZE_PARENT,ZE_TYPE,ZE_NAME FROM ZE_OBJECT WHERE ZE_ID=:1");
const ZEDB_Statement kCountChildren("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2");

void Reset(zeob_hier_t* record)
{
    record->count = 0;
    for (int i = 0; i < ZEOB_HIER_LEVELS; ++i) {
        record->ids[i] = 0;
        record->names[i].Copy("");
        record->types[i] = 0;
    }
}

bool Plain_identifier(std::string_view name)
{
    // Lower case does not count as plain, because Oracle folds unquoted names to upper case and
    // emp would then mean EMP.
    if (name.empty() || name[0] < 'A' || name[0] > 'Z')
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#'))
            return false;
    return true;
}

}  // namespace

void zeob_load_hierarchy(long id, zeob_hier_t* record)
{
    // Runs first so that id 0, or a walk that ends in an exception, leaves an empty record rather
    // than the previous contents.
    Reset(record);
    if (id == 0)
        return;
    // The walk runs from the object upwards and its depth is known only at the end, so it is
    // collected here and turned round afterwards.
    long ids[ZEOB_HIER_LEVELS];
    ZEST_String names[ZEOB_HIER_LEVELS];
    ze_type_t types[ZEOB_HIER_LEVELS];
    long levels = 0;
    ZEVA_Int current(static_cast<int32_t>(id));
    ZEVA_Int parent;
    ZEVA_Int type;
    ZEST_String name;
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (;;) {
        if (txn.Select(kSelectParent, ZEDB_Values{&current}, ZEDB_Values{&parent, &type, &name}) != ZEDB_K_ROW) {
            ZEST_String phrase;
            zeut_get_name(ZE_K_OBJ_NO_KIND, ZEST_String(""), phrase);
            zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_NOT_FOUND, phrase);
        }
        // An id met a second time means the parent links form a loop, which is reported at once
        // instead of walking on to the level limit.
        for (long i = 0; i < levels; ++i)
            if (ids[i] == current.Int())
                zeex_signal_throw(ZEOB_MSG_HIERARCHY_TOO_DEEP, id);
        ids[levels] = current.Int();
        names[levels].Copy(name);
        types[levels] = type.Int();
        ++levels;
        // Parent 0 marks the root. Testing it before the limit accepts a chain of exactly
        // ZEOB_HIER_LEVELS rows that does end in a root.
        if (parent.Int() == 0)
            break;
        // A damaged repository may hold a chain that never reaches a root.
        if (levels == ZEOB_HIER_LEVELS)
            zeex_signal_throw(ZEOB_MSG_HIERARCHY_TOO_DEEP, id);
        current.Set(parent.Int());
    }
    txn.Commit();
    record->count = levels;
    // A walk of 30, 20, 10 is stored as 10, 20, 30: with three levels, entry 0 takes ids[2].
    for (long i = 0; i < levels; ++i) {
        record->ids[i] = ids[levels - 1 - i];
        record->names[i].Copy(names[levels - 1 - i]);
        record->types[i] = types[levels - 1 - i];
    }
}

void zeob_sql_name(ZEST_String& output, const ZEST_String& name)
{
    if (Plain_identifier(name.View())) {
        output.Copy(name);
        return;
    }
    std::string quoted("\"");
    for (char c : name.View()) {
        // A quote inside the name is doubled, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    output.Copy(ZEST_String(quoted));
}

int zeob_is_plain_name(const ZEST_String& name)
{
    return Plain_identifier(name.View()) ? 1 : 0;
}

void zeob_format_name(ZEST_String& output, long id, long first_level, long quote)
{
    zeob_hier_t record;
    zeob_load_hierarchy(id, &record);
    output.Copy("");
    // Level 0 is the root and a negative level counts as 0. For DB, APP, emp with first_level 1
    // and quote set, the result is APP."emp"; a level past the end gives an empty name.
    for (long level = first_level < 0 ? 0 : first_level; level < record.count; ++level) {
        if (!output.View().empty())
            output += ".";
        if (quote) {
            ZEST_String part;
            zeob_sql_name(part, record.names[level]);
            output += part;
        } else {
            output += record.names[level];
        }
    }
}

long zeob_count_children(long parent, ze_type_t type)
{
    ZEVA_Int p(static_cast<int32_t>(parent));
    ZEVA_Int t(type);
    ZEVA_Int count(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    // Counts direct children of the one type, not deeper descendants.
    txn.Select(kCountChildren, ZEDB_Values{&p, &t}, ZEDB_Values{&count});
    txn.Commit();
    return count.Int();
}

void zeob_format_status(ZEST_String& output, long status)
{
    struct Bit {
        long bit;
        long message;
    };
    // The entry 0x1 has to stay first, because its text is copied over output while the others are
    // appended. Status 0x28 gives the texts for 0x8 and 0x20, parted by a comma; bits not in the
    // table are ignored.
    static constexpr Bit kBits[] = {{0x1, ZEOB_MSG_STATUS_INVALID},
                                    {0x8, ZEOB_MSG_STATUS_NEW},
                                    {0x20, ZEOB_MSG_STATUS_MARKED},
                                    {0x100, ZEOB_MSG_STATUS_INCOMPLETE}};
    bool first = true;
    for (const Bit& b : kBits) {
        if (!(status & b.bit))
            continue;
        ZEST_String text;
        text.Format(b.message);
        if (b.bit == 0x1)
            output.Copy(text);
        else {
            if (!first)
                output += ", ";
            output += text;
        }
        first = false;
    }
}

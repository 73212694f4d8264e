// The definition file's users, tablespaces and rollback segments: the
// handlers of CREATE USER, CREATE TABLESPACE and CREATE ROLLBACK SEGMENT over
// the statement grammar's trees, storing into the storage classes' objects.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zels_import_storage.h"
#include "zels_lschema.h"
#include "zepr_tree.h"
#include "zesc_define.h"
#include "zesc_define_attrs.h"
#include "zesc_list.h"
#include "zesm_grammar_tables.h"
#include "zesg_segment.h"
#include "zeso_msgids.h"
#include "zets_tablespace.h"

namespace {

// The ceiling for the overflow test in Size_units. Signed overflow is undefined in C++, so the
// product is tested by dividing this limit before anything is multiplied.
constexpr int64_t kMaxBytes = INT64_MAX;

ZEST_String Leaf_text(const zepr_tree* node)
{
    ZEST_String text;
    ZEPR_TreeOps::Get_leaf(node, text);
    return text;
}

// 7088 naming what, with its bytes.
[[noreturn]] void Too_big(const ZEST_String& what, double bytes)
{
    // The bytes arrive as a double because they may lie beyond 64 bits. snprintf cuts a number
    // longer than 59 characters and still terminates it.
    char text[60];
    std::snprintf(text, sizeof text, "%.0f", bytes);
    zeex_signal_throw<ZEEX_Error>(ZESO_MSG_SIZE_TOO_BIG, what, ZEST_String(text));
}

// The size of a SIZE or quota node in the repository's 2 KB units: the
// number, then K or M applied, in 64 bits; UNLIMITED is -1; a quota's part
// unit rounded up (round_up), a size's down. A size whose bytes or units do
// not fit: 7088 naming what.
long Size_units(const zepr_tree* node, const ZEST_String& what, bool round_up = false)
{
    // The count is kept twice: exactly here for the result, and as a double that can go on growing
    // where this one would overflow. A node without a number leaves both at 0.
    int64_t bytes = 0;
    double value = 0.0;  // the same, for the message when 64 bits overflow
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf()) {
            // A size has no sign: an integer leaf is the unsigned count.
            ZEPR_TreeOps::Get_count_leaf(child, &value);
            // Written as a negated range so that a NaN is refused as well. The bound lies just
            // under 2^63 (about 9.223e18), which keeps the cast below defined.
            if (!(value >= 0.0 && value < 9.2e18))
                Too_big(what, value);
            bytes = static_cast<int64_t>(value);
        } else if (child->opcode == ZESM_OP_UNIT_K || child->opcode == ZESM_OP_UNIT_M) {
            const int64_t unit = child->opcode == ZESM_OP_UNIT_K ? 1024 : 1048576;
            value *= static_cast<double>(unit);
            // For M the quotient is 8796093022207: that count still fits, one more is refused. The
            // double was multiplied first, so the message shows the full bytes and not the bare
            // count. The unit acts on the number read so far, so the number has to precede it in
            // the tree.
            if (bytes > kMaxBytes / unit)
                Too_big(what, value);
            bytes *= unit;
        } else if (child->opcode == ZESM_OP_UNLIMITED) {
            return -1;
        }
    }
    // Without K or M the number is plain bytes. For example 5 K is 5120 bytes, two and a half
    // units: 3 when rounding up, 2 otherwise.
    return zefm_size_units(static_cast<double>(bytes), what, round_up);
}

void Datafile(const zepr_tree* node, ZETS_CvnTablespace& tablespace)
{
    auto* file = zesc_append(*tablespace.Datafiles(), new ZEDF_CvnDatafile, ZELI_REFERENCE);
    // Read after the append, so that the count can take in the file just added.
    file->Position(tablespace.Datafile_count());
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_FILENAME) {
            ZEST_String name;
            zels_get_first_leaf(child, name);
            name.CheckCharCount(257);
            file->Full_datafile_name(name);
        } else if (child->opcode == ZESM_OP_FILE_SIZE) {
            // The name goes along only for the error message, and it is the one taken from an
            // earlier child of this node.
            file->Size(Size_units(child, file->Full_datafile_name()));
        }
    }
}

// Adds one quota entry to the user's list and fills it in two passes over the same children, so
// the result does not depend on whether the size or the tablespace comes first in the tree.
void Quota(const zepr_tree* node, ZEDBU_CvnDbUser& user)
{
    auto* quota = zesc_append(*user.Quotas(), new ZEDBU_CvnDbUserQuota, ZELI_REFERENCE);
    quota->Status(ZEOB_K_STATUS_COMMITTED);
    quota->User_name(user.Name());
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_TABLESPACE) {
            ZEST_String name;
            zels_get_first_leaf(child, name);
            quota->Tablespace_name(zesc_checked(name));
        }
    }
    // The size after the tablespace: a message names the quota by it.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_QUOTA_SIZE) {
            // For user APP and tablespace USERS a message names the quota as "APP ON USERS".
            const ZEST_String what(
                (std::string(user.Name().View()) + " ON " + std::string(quota->Tablespace_name().View())).c_str());
            // Rounding up keeps a small quota from vanishing: 1 K becomes one unit instead of 0.
            // UNLIMITED arrives here as -1.
            quota->Max_Bytes(Size_units(child, what, true));
        }
    }
}

}  // namespace

// The user joins the list before it is filled, and the pointer returned is to that listed object.
// An exception on the way leaves it there partly filled.
ZEDBU_CvnDbUser* zels_get_dbuser_definition(const zepr_tree* node, ZELI_List& users)
{
    auto* user = zesc_append(users, new ZEDBU_CvnDbUser, ZELI_REFERENCE);
    user->Status(ZEOB_K_STATUS_COMMITTED);
    // The name first: the quotas carry it.
    for (unsigned i = 0; i < node->count; ++i) {
        if (node->Child(i)->IsLeaf()) {
            user->Name(Leaf_text(node->Child(i)));
            // Only the first leaf is the name; a later one must not replace it.
            break;
        }
    }
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        ZEST_String name;
        switch (child->opcode) {
        case ZESM_OP_DEFAULT_TABLESPACE:
            zels_get_first_leaf(child, name);
            user->Default_ts_name(zesc_checked(name));
            break;
        case ZESM_OP_TEMPORARY_TABLESPACE:
            zels_get_first_leaf(child, name);
            user->Temporary_ts_name(zesc_checked(name));
            break;
        // Each QUOTA clause appends an entry of its own.
        case ZESM_OP_QUOTA: Quota(child, *user); break;
        default: break;  // the name, IDENTIFIED (never kept), PROFILE
        }
    }
    return user;
}

// One pass is enough here, unlike for a user: the data files take nothing from the tablespace's
// name.
ZETS_CvnTablespace* zels_get_tablespace_definition(const zepr_tree* node, ZELI_List& tablespaces)
{
    auto* tablespace = zesc_append(tablespaces, new ZETS_CvnTablespace, ZELI_REFERENCE);
    tablespace->Status(ZEOB_K_STATUS_COMMITTED);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf()) {
            tablespace->Name(Leaf_text(child));
            continue;
        }
        switch (child->opcode) {
        case ZESM_OP_DATAFILE_LIST:
            for (unsigned j = 0; j < child->count; ++j) {
                if (child->Child(j)->opcode == ZESM_OP_DATAFILE)
                    Datafile(child->Child(j), *tablespace);
            }
            break;
        // The attributes apply in the order the file writes them.
        case ZESM_OP_ONLINE: tablespace->FlagsSet(ZETS_ONLINE); break;
        // ONLINE and OFFLINE share one flag, so the last one written wins, as with PERMANENT and
        // TEMPORARY below.
        case ZESM_OP_OFFLINE: tablespace->FlagsClear(ZETS_ONLINE); break;
        case ZESM_OP_PERMANENT: tablespace->FlagsSet(ZETS_PERMANENT); break;
        case ZESM_OP_TEMPORARY: tablespace->FlagsClear(ZETS_PERMANENT); break;
        // Also sets the online flag, so READ ONLY written after OFFLINE turns the tablespace
        // online again.
        case ZESM_OP_TABLESPACE_READ_ONLY: tablespace->FlagsSet(ZETS_ONLINE | ZETS_READ_ONLY); break;
        case ZESM_OP_STORAGE: {
            long values[8];
            // The array starts uninitialised, so this call has to fill each slot read below,
            // including those of options the clause omits.
            zels_get_storage_options(child, values);
            // Set only here, which tells a tablespace with a STORAGE clause from one without.
            tablespace->Storage(1);
            tablespace->Storage_initial(values[0]);
            tablespace->Storage_next(values[1]);
            tablespace->Storage_minextents(values[2]);
            tablespace->Storage_maxextents(values[3]);
            tablespace->Storage_pctincrease(values[4]);
            tablespace->Storage_freelists(values[5]);
            tablespace->Storage_freelist_groups(values[6]);
            break;
        }
        default: break;
        }
    }
    return tablespace;
}

ZESG_CvnSegment* zels_get_rbs_definition(const zepr_tree* node, bool is_public, ZELI_List& segments)
{
    auto* segment = zesc_append(segments, new ZESG_CvnSegment, ZELI_REFERENCE);
    segment->Status(ZEOB_K_STATUS_COMMITTED);
    segment->Segment_type(ZESG_ROLLBACK);
    segment->RBS_Public(is_public ? 1 : 0);
    // As the collection stores it: DBA_ROLLBACK_SEGS.OWNER.
    segment->Owner_name(ZEST_String(is_public ? "PUBLIC" : "SYS"));
    // A default that a TABLESPACE clause replaces in the loop, so it has to be set before the
    // loop.
    segment->Tablespace_name(ZEST_String("SYSTEM"));
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf()) {
            segment->Segment_name(zesc_checked(Leaf_text(child)));
        } else if (child->opcode == ZESM_OP_TABLESPACE) {
            ZEST_String name;
            zels_get_first_leaf(child, name);
            segment->Tablespace_name(zesc_checked(name));
        } else if (child->opcode == ZESM_OP_STORAGE) {
            long values[8];
            zels_get_storage_options(child, values);
            // The same node is read twice: this call puts its storage options on the segment,
            // while the array serves only for slot 7, the optimal size, which the tablespace
            // handler leaves unread.
            zels_set_segment_storage(child, *segment);
            segment->RBS_Optimal(values[7]);
        }
    }
    return segment;
}

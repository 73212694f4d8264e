// Reads the schema families share: the children of one kind under a parent
// as the object walks list them (materialised before anything is changed
// or committed), a dictionary definition read with the fallback for an
// older dictionary whose views lack the two free-list columns, and the
// collection of the indexes of a table or cluster just collected.
#pragma once

#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zefm_family.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zesg_segment.h"

// A deleted segment's hook for a family with its own segment (index,
// cluster): the object of the schema named like the segment forgets the
// segment and is marked for validation.
template <class Family>
void zesc_unlink_segment(long schema, const ZEST_String& name)
{
    Family object;
    object.Lschema(schema);
    object.Name(name);
    if (!object.Exists(0))
        return;
    object.ModOr(ZEOB_K_MOD_ADDED);
    object.SelectByName();
    object.Segment_id(0);
    object.StatusOr(ZEOB_K_STATUS_INVALID);
    object.UpdateSegment();
}

struct zesc_listed_t {
    long id;
    ZEST_String name, owner;
};

// The rows of parent and type as ZEOB_Base::Select_05 lists them (name
// order): id, name, owner.
inline std::vector<zesc_listed_t> zesc_list_children(long parent, long type)
{
    std::vector<zesc_listed_t> rows;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int parentValue(static_cast<int32_t>(parent)), typeValue(static_cast<int32_t>(type)), id(0);
    ZEST_String name, owner;
    ZEDB_Values binds{&parentValue, &typeValue};
    ZEDB_Values results{&id, &name, &owner};
    txn.OpenStream(ZEST_String(ZEOB_Base::Select_05), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.push_back({id.Int(), name, owner});
    txn.CloseStream();
    txn.Commit();
    return rows;
}

// Reads the target's BYTES and EXTENTS of the segment owner.name (the
// object's schema and name) into segment. The bytes are fetched as a number,
// so a size past the repository's units refuses the object by its qualified
// name (7088) instead of stopping the collection; no row leaves the segment
// as it was.
template <class Owner>
void zesc_collect_segment_size(ZEDB_Txn& txn, Owner& owner, ZESG_CvnSegment& segment, const ZEST_String& qualified)
{
    ZEVAFloat bytes(-999);
    if (txn.Select(ZECO_TargetSession::Statement("SELECT BYTES, EXTENTS FROM " +
                                                 ZECO_TargetSession::TargetView("SYS.DBA_SEGMENTS") +
                                                 " WHERE OWNER = :1 AND SEGMENT_NAME = :2"),
                   ZEDB_Values{owner.AddrLschema_name(), owner.AddrName()},
                   ZEDB_Values{&bytes, segment.AddrExtents()}) == ZEDB_K_ROW)
        segment.Size(zefm_size_units(bytes, qualified));
}

// "SELECT columns, <the storage columns>" + from_where into results and then
// the segment's storage values (ZESG_CvnSegment::kStorageColumns: INITIAL
// and NEXT into extents, which the caller stores); a database exception (an
// older dictionary, without FREELISTS and FREELIST_GROUPS) runs it again
// without those two, which keep their values, and leaves no message behind.
// Returns the select's status.
inline long zesc_select_definition(ZEDB_Txn& txn, const std::string& columns, const std::string& from_where,
                                   ZEDB_Values& binds, ZEDB_Values& results, ZESG_CvnSegment& segment,
                                   ZEFM_ExtentSizes& extents)
{
    segment.AddStorageValues(results, extents);
    ZEMM_OptionalScope scope;
    try {
        return txn.Select(ZECO_TargetSession::Statement("SELECT " + columns + ", " +
                                                        ZESG_CvnSegment::StorageColumnList() + from_where),
                          binds, results);
    } catch (const ZEEX_DatabaseException&) {
        scope.DropFailure();
    }
    static_assert(ZESG_CvnSegment::kStorageColumns.size() - ZESG_CvnSegment::kStorageWithoutFreelists == 2);
    results.List().Trim(results.List().Count() - 1);  // keeps all but the last two
    return txn.Select(ZECO_TargetSession::Statement(
                          "SELECT " + columns + ", " +
                          ZESG_CvnSegment::StorageColumnList(ZESG_CvnSegment::kStorageWithoutFreelists) + from_where),
                      binds, results);
}

// Collects the indexes of the table or cluster owner (named like it, in its
// schema) with the index flags given (none: nothing), the owner's status
// and Mod; table is the table's id (0 for a cluster).
template <class Owner>
void zesc_collect_indexes(const Owner& owner, long flags, long table)
{
    if (flags == 0)
        return;
    ZEID_CvnIndex index;
    index.Table(table);
    index.FlagsOr(flags);
    index.Status(owner.Status());
    index.Mod(owner.Mod());
    index.Database(owner.Database());
    index.Lschema(owner.Lschema());
    index.Lschema_name(owner.Lschema_name());
    index.Default_lschema_name(owner.Lschema_name());
    index.Table_name(owner.Name());
    index.CollectTargetIndexes();
}

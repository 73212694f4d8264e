// The templates of zefm_family.h (included at its end).
#pragma once

#include <algorithm>

#include "zedb_txn.h"
#include "zeut_workbench.h"

// Moves a family's rows between the repository, memory and the target. Loading and marking take
// their ids from zefm_child_ids and read each object with its own Select, while the export fills
// partial objects through one SelectChildColumnsOf call. Collecting handles one object and chooses
// between Insert and the caller's rewrite.
template <class T, class Columns>
std::unordered_map<long, std::vector<std::unique_ptr<T>>>
zefm_export_children(const std::vector<long>& parents, const ZEDB_Statement& sql, Columns columns)
{
    std::unordered_map<long, std::vector<std::unique_ptr<T>>> children;
    T row;
    // Every fetch lands in the same row object, so the callback must copy it before the next one
    // overwrites it.
    row.SelectChildColumnsOf(parents, row.Type(), sql, columns(row),
                             [&] { children[row.Parent()].push_back(std::make_unique<T>(row)); });
    for (auto& [parent, list] : children)
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            // Equal positions fall back to the id: (position 2, id 5), (1, 9), (1, 7) come out as
            // ids 7, 9, 5.
            return a->Position() != b->Position() ? a->Position() < b->Position() : a->Id() < b->Id();
        });
    return children;
}

template <class T>
void zefm_load(const T& cursor, ZELI_List& list, zefm_order_t order, long mask, long progress)
{
    for (long id : zefm_child_ids(cursor.Parent(), cursor.Type(), order, mask)) {
        auto object = std::make_unique<T>();
        object->Mod(cursor.Mod());
        object->Id(id);
        object->Select();
        if (progress != 0)
            zefm_progress(progress, object->Name());
        // The list does not own the object; zefm_purge_list must free it.
        list.Append(object.release(), ZELI_REFERENCE);
    }
}

template <class T>
void zefm_mark(const T& cursor, long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits(ZEOB_IntervalCommit::kFirstThenEveryNth);
    for (long id : zefm_child_ids(cursor.Parent(), cursor.Type(), ZEFM_BY_NAME, mask)) {
        zeut_refresh();
        T object;
        object.Mod(cursor.Mod());
        object.Id(id);
        object.Select();
        object.StatusOr(ZEOB_K_STATUS_INVALID);
        // The qualified call bypasses T's own Update, which may validate and so clear the bit just
        // set.
        object.ZEOB_Base::Update();
        commits.After();
    }
    txn.Commit();
}

template <class T, class Rewrite>
void zefm_collect(T& object, Rewrite rewrite)
{
    ZEDB_ReadOnlyTargetTxn target;
    if (!object.Exists(0)) {
        object.FlagsOr(ZEFM_K_NEW);
        object.ModOr(ZEOB_K_MOD_DEPENDENTS);
    } else if (!object.Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        // With Flags 0x1, a stored row and no Mod 0x1, the flag drops to 0, so the object is
        // reloaded and rewritten; with Mod 0x1 it stays and Insert runs.
        object.FlagsClear(ZEFM_K_NEW);
    }
    if (!object.Flag_is_set(ZEFM_K_NEW))
        object.Select();
    object.CollectSchema();
    if (!object.Flag_is_set(ZEFM_K_NO_STORE)) {
        if (object.Flag_is_set(ZEFM_K_NEW))
            object.Insert();
        else
            rewrite();
    }
    target.Commit();
}

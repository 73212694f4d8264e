// Transactions and programs of the workload tree (zewk_objects.h): their
// rows and statistics, deletion with everything below, and the two
// collapses: equal requests of a transaction, equal transactions of a
// program. A collapse writes what it changed, so the report, which reads
// ZE_REQUEST, agrees with the tree.
#include <algorithm>
#include <memory>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeob_hierarchy.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

const ZEDB_Statement kChildren("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID");
const ZEDB_Statement
    kProgramsOf("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC");

ZEST_String Qualified_name(long id)
{
    ZEST_String name;
    zeob_format_name(name, id, 1, 0);
    return name;
}

// Combines the statistics of the merged object into those of the kept one,
// each weighted by its own frequency.
void Combine(stats_struct& kept, long kept_frequency, const stats_struct& merged, long merged_frequency)
{
    stats_struct other = merged;
    zeutwk_factor_stats(&kept, static_cast<unsigned long>(kept_frequency));
    zeutwk_factor_stats(&other, static_cast<unsigned long>(merged_frequency));
    zeutwk_add_stats(&kept, &other);
    zeutwk_divide_stats(&kept, static_cast<unsigned long>(kept_frequency + merged_frequency));
}

}  // namespace

std::vector<long> zewk_child_ids(long parent, ze_type_t type, const ZEDB_Statement* statement)
{
    std::vector<long> ids;
    ZEVA_Int key(static_cast<int32_t>(parent));
    ZEVA_Int kind(static_cast<int32_t>(type));
    ZEVA_Int id(0);
    ZEDB_Values binds{&key, &kind};
    ZEDB_Values results{&id};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(statement != nullptr ? *statement : kChildren, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}

void zewk_delete_children(long parent, ZEOB_Base& object, long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    const unsigned long saved = object.Mod();
    object.ModOr(ZEOB_K_MOD_CASCADE);
    try {
        ZEOB_IntervalCommit commits;
        for (const long id : zewk_child_ids(parent, object.Type())) {
            zeut_refresh();
            object.Id(id);
            object.Delete(progress);
            commits.After();
        }
        zeob_checkpoint_commit();
    } catch (...) {
        object.Mod(saved);
        throw;
    }
    object.Mod(saved);
    txn.Commit();
}

// ---- Transactions.

void ZEWK_Transaction::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        ZEWK_Transaction old;
        old.Parent(Parent());
        old.Name(Name());
        if (old.Exists(0) != 0) {
            old.Select();
            old.Delete(1);
        }
    }
    ZEOB_Base::Insert();
    zewk_store_stats(*this, &m_stats);
    txn.Commit();
}

void ZEWK_Transaction::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Update();
    zewk_store_stats(*this, &m_stats);
    txn.Commit();
}

void ZEWK_Transaction::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The name costs the ancestry's reads: only when progress is shown.
    if (progress != 0 && zeut_wip_is_enabled() != 0)
        zeut_wip_message(ZEWK_MSG_DELETING_TRANSACTION, Qualified_name(Id()));
    ZEWK_Request requests;
    zewk_delete_children(Id(), requests, progress);
    // The deletion walk sets only the id: the statistics row goes whatever
    // the object in memory says.
    zewk_delete_stats(Id());
    ZEOB_Base::Delete(1);
    txn.Commit();
}

void ZEWK_Transaction::DeleteByParent(long progress)
{
    ZEWK_Transaction each;
    zewk_delete_children(Parent(), each, progress);
}

void ZEWK_Transaction::Select()
{
    Status(0);
    Stats_defined(0);
    SelectById();
    // Nothing of the object read before stays: a NULL time or a missing
    // row leaves the figure empty.
    zewk_clear_stats(&m_stats);
    // Without its row (refused when stored) the transaction has no
    // statistics: never zeros as measured figures.
    if (Stats_defined() == 1 && !zewk_select_stats(Id(), &m_stats))
        Stats_defined(0);
}

void ZEWK_Transaction::Collapse(long keep)
{
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        // The requests' rows in one read (the collapse needs no more of a
        // request than its row), then merged in that order.
        std::vector<std::unique_ptr<ZEWK_Request>> requests;
        ZEWK_Request reader;
        bool views = false;
        reader.SelectChildrenOf({Id()}, ZE_K_OBJ_REQUEST, [&] {
            if (reader.View_req_flag() == 1) {
                views = true;
                return;
            }
            auto request = std::make_unique<ZEWK_Request>();
            request->Id(reader.Id());
            request->TakeRow(reader);
            request->Mod(0);
            requests.push_back(std::move(request));
        });
        for (std::unique_ptr<ZEWK_Request>& request : requests) {
            // The merge combines statistics and the collapse writes them:
            // they are read, or the stored ones would be overwritten.
            if (request->Stats_defined() != 0)
                zewk_select_stats(request->Id(), &request->Req_stats());
            if (Req_list() == nullptr)
                Req_list(new ZELI_List(ZELI_REFERENCE));
            ZEWK_Request* r = request.release();
            zewk_merge_req(r, Req_list());
            if (r->Duplicate() == 1) {
                // View requests are the siblings of their request: in a
                // transaction without any, a request has none to look for.
                std::unique_ptr<ZEWK_Request> gone(r);
                if (!views)
                    gone->Mod(ZEOB_K_MOD_CASCADE);
                gone->Delete(1);
            }
        }
        txn.Commit();
    }
    if (Req_list() == nullptr)
        return;
    for (const ZELI_ListEntry* e = Req_list()->Head(); e != nullptr; e = e->Next()) {
        auto* request = static_cast<ZEWK_Request*>(e->Element());
        if (request->Modified() != 0) {
            request->Write_collapsed();
            request->Modified(0);
        }
    }
    if (keep == 0)
        Req_list(nullptr);
}

void ZEWK_Transaction::Load_trans_ids(ZEVA_Int program, ZELI_List& ids)
{
    ids.SetDefaultCopyAction(ZELI_CLONE);
    for (const long id : zewk_child_ids(program.Int(), ZE_K_OBJ_TRANSACTION)) {
        ZEWK_TransactionId element(id);
        ids.Append(&element);
    }
}

void zewk_merge_trans(ZEWK_Transaction* transaction, ZELI_List* list)
{
    const auto requests = [](const ZEWK_Transaction* t) {
        std::vector<ZEWK_Request*> out;
        if (t->Req_list() != nullptr)
            for (const ZELI_ListEntry* e = t->Req_list()->Head(); e != nullptr; e = e->Next())
                out.push_back(static_cast<ZEWK_Request*>(e->Element()));
        return out;
    };
    const std::vector<ZEWK_Request*> mine = requests(transaction);
    for (const ZELI_ListEntry* e = list->Head(); e != nullptr; e = e->Next()) {
        auto* kept = static_cast<ZEWK_Transaction*>(e->Element());
        const std::vector<ZEWK_Request*> theirs = requests(kept);
        if (kept->Req_count() != transaction->Req_count() || theirs.size() != mine.size() ||
            !std::equal(theirs.begin(), theirs.end(), mine.begin(), [](const ZEWK_Request* a, const ZEWK_Request* b) {
                return a->SQL_stmt_id() == b->SQL_stmt_id();
            }))
            continue;
        transaction->Duplicate(1);
        kept->Modified(1);
        kept->Importance(std::max(kept->Importance(), transaction->Importance()));
        if (kept->Stats_defined() == 0)
            kept->Stats_defined(transaction->Stats_defined());
        if (kept->Stats_defined() != 0)
            Combine(kept->Txn_stats(), kept->Frequency(), transaction->Txn_stats(), transaction->Frequency());
        kept->Frequency(kept->Frequency() + transaction->Frequency());
        // Position by position the larger importance and frequency, written
        // by the program's collapse.
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            ZEWK_Request* k = theirs[i];
            const ZEWK_Request* m = mine[i];
            if (m->Importance() > k->Importance() || m->Frequency() > k->Frequency()) {
                k->Importance(std::max(k->Importance(), m->Importance()));
                k->Frequency(std::max(k->Frequency(), m->Frequency()));
                k->Modified(1);
            }
        }
        transaction->Req_list(nullptr);
        return;
    }
    list->Append(transaction);
    transaction->Duplicate(0);
}

// ---- Programs.

void ZEWK_Program::Select()
{
    SelectById();
}

void ZEWK_Program::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEWK_Program old;
    old.Parent(Parent());
    old.Name(Name());
    if (Mod_is_set(ZEOB_K_MOD_REPLACE) && old.Exists(0) != 0)
        old.Delete(1);
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZEWK_Program::Delete(long show)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (show != 0 && zeut_wip_is_enabled() != 0)
        zeut_wip_message(ZEWK_MSG_DELETING_PROGRAM, Qualified_name(Id()));
    ZEWK_Transaction transactions;
    zewk_delete_children(Id(), transactions, show);
    ZEOB_Base::Delete(1);
    txn.Commit();
}

void ZEWK_Program::DeleteByParent(long show)
{
    ZEWK_Program each;
    zewk_delete_children(Parent(), each, show);
}

void ZEWK_Program::Collapse()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZELI_List kept(ZELI_REFERENCE);
    for (const long id : zewk_child_ids(Id(), ZE_K_OBJ_TRANSACTION)) {
        auto* transaction = new ZEWK_Transaction;
        transaction->Id(id);
        transaction->Select();
        transaction->Collapse(1);
        if (transaction->Req_list() != nullptr)
            transaction->Req_count(transaction->Req_list()->Count());
        zewk_merge_trans(transaction, &kept);
        if (transaction->Duplicate() != 0) {
            std::unique_ptr<ZEWK_Transaction> gone(transaction);
            gone->Delete(1);
        }
    }
    for (const ZELI_ListEntry* e = kept.Head(); e != nullptr; e = e->Next()) {
        std::unique_ptr<ZEWK_Transaction> transaction(static_cast<ZEWK_Transaction*>(e->Element()));
        if (transaction->Modified() == 0)
            continue;
        transaction->Update();
        if (transaction->Req_list() != nullptr)
            for (const ZELI_ListEntry* r = transaction->Req_list()->Head(); r != nullptr; r = r->Next()) {
                auto* request = static_cast<ZEWK_Request*>(r->Element());
                if (request->Modified() != 0)
                    request->Write_collapsed();
            }
    }
    txn.Commit();
}

void ZEWK_Program::Load_prog_ids(ZEVA_Int parent, ZELI_List& ids)
{
    ids.SetDefaultCopyAction(ZELI_CLONE);
    for (const long id : zewk_child_ids(parent.Int(), ZE_K_OBJ_PROGRAM, &kProgramsOf)) {
        ZEWK_ProgramId element(id);
        ids.Append(&element);
    }
}

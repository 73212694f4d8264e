// Requests of the workload tree (zewk_objects.h): their rows in ZE_OBJECT
// and ZE_REQUEST, their statement (parsed as a request's text, validated
// against the session's schemas, stored by reference count), their
// statistics, the view requests made for the views their statement reads,
// and the merge of equal requests.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_msgids.h"
#include "zesm_lookup_cache.h"
#include "zesm_sql.h"
#include "zetb_table.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

// The name prefix of view requests.
const char kViewPrefix[] = "ZE$VIEW_";
// A view request's name: prefix, two-digit number, "_", base name.
const char kViewPattern[] = "%1%2_%3";

const ZEDB_Statement kSelectRequest("SELECT ZE_TUNE,ZE_ABS_IMP,ZE_ABS_FREQ FROM ZE_REQUEST WHERE ZE_REQUEST = :1");
const ZEDB_Statement kInsertRequest("INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST,ZE_IMP,ZE_FREQ,ZE_ABS_IMP,"
                                    "ZE_ABS_FREQ,ZE_SQL_ID) VALUES (:1,:2,:3,:4,:5,:6,:7)");
const ZEDB_Statement kUpdateRequest("UPDATE ZE_REQUEST SET ZE_TUNE = :2,ZE_IMP = :3, ZE_FREQ = :4, ZE_ABS_IMP = :5,"
                                    "ZE_ABS_FREQ = :6, ZE_SQL_ID = :7 WHERE ZE_REQUEST = :1");
const ZEDB_Statement kDeleteRequest("DELETE FROM ZE_REQUEST WHERE ZE_REQUEST = :1");
const ZEDB_Statement kUpdateAbsolutes("UPDATE ZE_REQUEST SET ZE_ABS_IMP = :2,ZE_ABS_FREQ = :3 WHERE ZE_REQUEST = :1");
const ZEDB_Statement
    kRequestsOf("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID ASC");
// The view requests made for a request: its siblings whose Parent_req_id
// names it.
const ZEDB_Statement kViewRequestsOf(
    "SELECT r.ZE_ID FROM ZE_OBJECT r WHERE r.ZE_PARENT = (SELECT s.ZE_PARENT FROM ZE_OBJECT s WHERE s.ZE_ID = :1) "
    "AND r.ZE_ID <> :1 AND r.ZE_NUM_ATTR_05 = :1");
const ZEDB_Statement kParentOf("SELECT ZE_PARENT,ZE_TYPE FROM ZE_OBJECT WHERE ZE_ID = :1");

// The qualified name of object id from the application level down.
ZEST_String Qualified_name(long id)
{
    ZEST_String name;
    zeob_format_name(name, id, 1, 0);
    return name;
}

// The ids of the view requests made for request id and, to any depth, for
// those: read completely before anything is deleted.
std::vector<long> View_request_ids(long id)
{
    std::vector<long> walk{id};
    std::set<long> seen{id};
    ZEVA_Int key(0);
    ZEVA_Int found(0);
    ZEDB_Values binds{&key};
    ZEDB_Values results{&found};
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        key.Set(static_cast<int32_t>(walk[i]));
        txn.OpenStream(kViewRequestsOf, binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            if (seen.insert(found.Int()).second)
                walk.push_back(found.Int());
        txn.CloseStream();
    }
    txn.Commit();
    walk.erase(walk.begin());
    return walk;
}

// A statement longer than the limit is never stored: 9170 names the
// request, its size and the limit (ZEEX_Warning), before anything is
// written.
void Refuse_oversized_statement(const ZEWK_Request& request)
{
    const std::size_t limit = zesm_lookup::Statement_size_limit();
    const std::size_t size = request.SQL_stmt().View().size();
    if (size <= limit)
        return;
    ZEST_String path = Qualified_name(request.Parent());
    path += ".";
    path += request.Name();
    zeex_signal_throw<ZEEX_Warning>(ZEWK_MSG_STATEMENT_TOO_LONG, path, static_cast<unsigned long>(size),
                                    static_cast<unsigned long>(limit));
}

}  // namespace

void ZEWK_Request::Select(long reformat)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    m_validated = 0;
    m_stmt.Copy("");
    m_stmt_len = 0;
    Stat_req_sql_hash_id(0);
    Stat_req_lib_cache_addr(ZEST_String(""));
    SelectById();
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id};
    ZEDB_Values results{&m_tune, &m_abs_imp, &m_abs_freq};
    txn.Select(kSelectRequest, binds, results);
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        zewk_clear_stats(&m_stats);
        // Without its row (refused when stored) the request has no
        // statistics: never zeros as measured figures.
        if (Stats_defined() != 0 && !zewk_select_stats(Id(), &m_stats))
            Stats_defined(0);
        if (SQL_stmt_id() != 0) {
            ZESM_Sql sql;
            sql.Id(SQL_stmt_id());
            sql.Select();
            if (reformat != 0) {
                // The stored text stays when it no longer parses; whatever
                // that signalled is dropped again.
                const ZEST_String stored(sql.Statement());
                ZEMM_OptionalScope scope;
                try {
                    sql.Parse(ZEST_String("kwf_req_goal"));
                    sql.Format(0, 60, 1);
                } catch (const ZEEX_Exception& e) {
                    scope.DropFailure(e);
                    sql.Statement(stored);
                }
            }
            SQL_stmt(sql.Statement());
        }
    }
    m_validated = 0;
    txn.Commit();
}

void ZEWK_Request::Write_statement(ZESM_Sql& sql, bool hand_over)
{
    if (hand_over) {
        sql.Sql_hash_id(static_cast<uint32_t>(Stat_req_sql_hash_id()));
        sql.Cache_address(Stat_req_lib_cache_addr());
    }
    sql.Insert();
    SQL_stmt_id(sql.Id());
    Stat_req_sql_hash_id(sql.Sql_hash_id());
    Stat_req_lib_cache_addr(sql.Cache_address());
}

void ZEWK_Request::Check_statement(ZESM_Sql& sql, ZELI_List& views)
{
    sql.Parse(ZEST_String("kwf_req_goal"));
    if (sql.Tree() != nullptr) {
        // Laid out before the analysis marks the tree, as the export would
        // lay out the stored text.
        sql.Keep_layout(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT);
        sql.Type(ZE_K_OBJ_REQUEST);
        ZEST_String path = Qualified_name(Parent());
        path += ".";
        path += Name();
        sql.Owner_name(path);
        sql.View_list(&views);
        sql.Validate();
    }
}

void ZEWK_Request::Insert()
{
    Refuse_oversized_statement(*this);
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Importance() == 0)
        Importance(5);
    ZESM_Sql sql;
    sql.Tune(Tune());
    sql.Statement(m_stmt);
    ZELI_List views(ZELI_CLONE);
    long failure = 0;
    if (m_stmt_len != 0) {
        ZEMM_OptionalScope scope;
        // The first message the check signals is the failure's own.
        const long first = ZEMM_Message::Count();
        try {
            Check_statement(sql, views);
        } catch (const ZEEX_Exception& e) {
            const bool strict = Mod_is_set(ZEWK_MOD_STRICT) != 0;
            if (e.Status() != ZEEX_CANCELLED)
                ZEWK_Workload::Note_request_failure(!strict, e.Status(), ZEMM_Message::Pending(first));
            if (strict) {
                // The request is refused; what of its statement does not fit
                // the schemas (a table not there, a name several schemas
                // hold with their owners) stays its reason, a syntax error
                // being told as such by the reader.
                const ZEMM_Message* own = ZEMM_Message::Pending(first);
                std::unique_ptr<ZEEL_Element> reason;
                if (own != nullptr && own->Id() != ZEUT_MSG_SYNTAX_ERROR &&
                    own->Id() != ZEUT_MSG_AMBIGUOUS_ABBREVIATION)
                    reason.reset(own->Clone());
                scope.DropFailure(e);
                if (reason != nullptr)
                    static_cast<ZEMM_Message*>(reason.release())->Signal();
                zeex_signal_throw<ZEEX_Warning>(ZEWK_MSG_INVALID_REQUEST, Name());
            }
            failure = e.Status();
        }
        Write_statement(sql, Hash_valid() != 0);
    } else {
        SQL_stmt_id(0);
        Stat_req_sql_hash_id(0);
        Stat_req_lib_cache_addr(ZEST_String(""));
    }
    try {
        ZEOB_Base::Insert();
    } catch (const ZEEX_Exception&) {
        // Refused (a taken name): the reference just added to the statement
        // goes again, since a caller's transaction (an import's) goes on
        // and commits.
        if (SQL_stmt_id() != 0)
            sql.Delete();
        throw;
    }
    Abs_imp(static_cast<double>(Importance()));
    Abs_freq(static_cast<double>(Frequency()));
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&m_tune, &id, Addr_imp(), Addr_freq(), &m_abs_imp, &m_abs_freq, Addr_SQL_id()};
    txn.Insert(kInsertRequest, binds);
    zewk_store_stats(*this, &m_stats);
    if (View_req_flag() == 0 && Mod_is_set(ZEWK_MOD_STRICT)) {
        try {
            Commit_deferred(views);
        } catch (const ZEEX_Exception& e) {
            if (e.Status() != ZEEX_CANCELLED)
                ZEWK_Workload::Note_request_failure(false, e.Status(), nullptr);
            Delete(1);
            txn.Commit();
            zeex_signal_throw<ZEEX_Warning>(ZEWK_MSG_INVALID_REQUEST, Name());
        }
    } else {
        Commit_deferred(views);
    }
    txn.Commit();
    if (failure != 0) {
        Invalidate();
        zeex_signal_throw<ZEEX_Warning>(ZEWK_MSG_INVALID_REQUEST, Name());
    }
}

void ZEWK_Request::Invalidate()
{
    Set_status(ZEOB_K_STATUS_INVALID);
    zewk_invalidate_workload(Id());
    ZEWK_Workload::Invalid(1);
}

void ZEWK_Request::Update(long report)
{
    if (!Mod_is_set(ZEOB_K_MOD_CASCADE) && View_req_flag() != 0)
        zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_VIEW_REQUEST_ALONE, Name());
    Refuse_oversized_statement(*this);
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Stats_defined() != 0 && View_req_flag() == 0)
        zewk_insert_stats(Id(), &m_stats);
    Delete_views(1);
    if (SQL_stmt_id() != 0) {
        ZESM_Sql old;
        old.Id(SQL_stmt_id());
        old.Delete();
        SQL_stmt_id(0);
    }
    long failure = 0;
    if (m_stmt_len != 0) {
        ZESM_Sql sql;
        sql.Tune(Tune());
        sql.Statement(m_stmt);
        ZELI_List views(ZELI_CLONE);
        try {
            Check_statement(sql, views);
            StatusClear(ZEOB_K_STATUS_INVALID);
        } catch (const ZEEX_Exception& e) {
            StatusOr(ZEOB_K_STATUS_INVALID);
            zewk_invalidate_workload(Id());
            ZEWK_Workload::Invalid(1);
            failure = report != 0 ? e.Status() : 0;
        }
        Write_statement(sql, false);
        Commit_deferred(views);
    }
    ZEOB_Base::Update();
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id, &m_tune, Addr_imp(), Addr_freq(), &m_abs_imp, &m_abs_freq, Addr_SQL_id()};
    txn.Update(kUpdateRequest, binds);
    txn.Commit();
    if (failure != 0)
        throw ZEEX_Warning(failure);
}

void ZEWK_Request::Update_clauses()
{
    if (!Mod_is_set(ZEOB_K_MOD_CASCADE) && View_req_flag() != 0)
        zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_VIEW_REQUEST_ALONE, Name());
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Stats_defined() != 0)
        zewk_insert_stats(Id(), &m_stats);
    ZEOB_Base::Update();
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id, &m_tune, Addr_imp(), Addr_freq(), &m_abs_imp, &m_abs_freq, Addr_SQL_id()};
    txn.Update(kUpdateRequest, binds);
    Update_views();
    txn.Commit();
}

void ZEWK_Request::Update_views()
{
    if (View_req_flag() != 0)
        return;
    ZEWK_Request view;
    for (const long id : View_request_ids(Id())) {
        view.Id(id);
        view.Mod(0);
        view.Select(0);
        assert(view.View_req_flag() != 0 && view.Stats_defined() == 0);
        view.Importance(Importance());
        view.Frequency(Frequency());
        view.Abs_imp(Abs_imp());
        view.Abs_freq(Abs_freq());
        view.Mod(ZEOB_K_MOD_CASCADE);
        view.Update_clauses();
    }
}

void ZEWK_Request::Delete(long progress)
{
    ZEWK_Request row;
    row.Id(Id());
    row.SelectById();
    // The name costs the ancestry's reads: only when progress is shown.
    if (progress != 0 && zeut_wip_is_enabled() != 0)
        zeut_wip_message(ZEWK_MSG_DELETING_REQUEST, Qualified_name(Id()));
    if (!Mod_is_set(ZEOB_K_MOD_CASCADE) && row.View_req_flag() != 0)
        zeex_signal_throw<ZEEX_Error>(ZEWK_MSG_VIEW_REQUEST_ALONE, row.Name());
    ZEDB_ReadWriteRepositoryTxn txn;
    if (!Mod_is_set(ZEOB_K_MOD_CASCADE))
        Delete_views(progress);
    zeut_refresh();
    if (row.Stats_defined() != 0)
        zewk_delete_stats(Id());
    if (row.SQL_stmt_id() != 0) {
        ZESM_Sql sql;
        sql.Id(row.SQL_stmt_id());
        sql.Delete();
    }
    ZEOB_Base::Delete(1);
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id};
    txn.DeleteIfExists(kDeleteRequest.Sql(), binds);
    txn.Commit();
}

void ZEWK_Request::AddFromUI()
{
    SQL_stmt(m_stmt_edit);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Parent(), &hierarchy);
    Tune(hierarchy.ids[0]);
    Insert();
}

void ZEWK_Request::UpdateFromUI()
{
    if (View_req_flag() == 1)
        return;
    SQL_stmt(m_stmt_edit);
    Update(1);
}

void ZEWK_Request::Load_req_ids(ZEVA_Int transaction, ZELI_List& ids)
{
    ids.SetDefaultCopyAction(ZELI_CLONE);
    ZEVA_Int type(ZE_K_OBJ_REQUEST);
    ZEVA_Int id(0);
    ZEDB_Values binds{&transaction, &type};
    ZEDB_Values results{&id};
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.OpenStream(kRequestsOf, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        const ZEWK_RequestId element(id.Int());
        ids.Append(const_cast<ZEWK_RequestId*>(&element));
    }
    txn.CloseStream();
    txn.Commit();
}

long ZEWK_Request::Select_tune_id()
{
    // At most as many levels as an ancestry holds: a broken or looping
    // chain ends with the not-found warning.
    ZEVA_Int id(static_cast<int32_t>(Parent()));
    ZEVA_Int parent(0);
    ZEVA_Int type(0);
    ZEDB_Values binds{&id};
    ZEDB_Values results{&parent, &type};
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (int level = 0; level < ZEOB_HIER_LEVELS; ++level) {
        if (txn.Select(kParentOf, binds, results) != ZEDB_K_ROW)
            break;
        if (type.Int() == ZE_K_OBJ_APPLICATION) {
            txn.Commit();
            return parent.Int();
        }
        id.Set(parent.Int());
    }
    txn.Commit();
    zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_NOT_FOUND, Qualified_name(Id()));
}

void ZEWK_Request::Update_absolutes()
{
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id, &m_abs_imp, &m_abs_freq};
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(kUpdateAbsolutes, binds);
    txn.Commit();
}

// ---- View requests.

void ZEWK_Request::Commit_deferred(ZELI_List& views)
{
    if (views.Count() == 0)
        return;
    ZEWK_Request view;
    view.Mod(Mod());
    view.Tune(Tune());
    view.Parent(Parent());
    view.Frequency(Frequency());
    view.Importance(Importance());
    view.Parent_req_id(Id());
    view.View_req_flag(1);
    for (const ZELI_ListEntry* e = views.Head(); e != nullptr; e = e->Next()) {
        const long view_id = *static_cast<const ZEOB_Id*>(e->Element());
        try {
            // The name of the request it is made for has at most 30
            // characters here: a longer one fails this view only.
            view.View_req_name(Name());
            ZETB_Table table;
            table.Table(view_id);
            table.Select(0, 0);
            Format_view(view_id, view);
            ZESM_Sql definition;
            definition.Id(table.View_id());
            definition.Select();
            view.SQL_stmt(definition.Statement());
            view.Insert();
        } catch (const ZEEX_Exception& e) {
            if (Mod_is_set(ZEWK_MOD_STRICT) && e.Status() == ZEWK_MSG_INVALID_REQUEST)
                throw;
        }
    }
}

void ZEWK_Request::Format_view(long /*view*/, ZEWK_Request& request)
{
    // A view request's own views take the base name of the request it was
    // made for.
    std::string_view base = Name().View();
    const std::string_view prefix = kViewPrefix;
    if (base.starts_with(prefix)) {
        base.remove_prefix(prefix.size());
        while (!base.empty() && base.front() >= '0' && base.front() <= '9')
            base.remove_prefix(1);
        if (!base.empty() && base.front() == '_')
            base.remove_prefix(1);
    }
    request.Id(0);
    request.SQL_stmt_id(0);
    for (long n = 1;; ++n) {
        char number[24];
        std::snprintf(number, sizeof number, "%02ld", n);
        ZEST_String name;
        name.Format(ZEST_String(kViewPattern), ZEST_String(kViewPrefix), ZEST_String(number), ZEST_String(base));
        name.Edit(ZEST_String::EditUpperCase);
        request.Name(name);
        if (request.Exists(0) == 0)
            break;
    }
    request.Id(0);
}

void ZEWK_Request::Delete_views(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEWK_Request view;
    view.Mod(ZEOB_K_MOD_CASCADE);
    for (const long id : View_request_ids(Id())) {
        view.Id(id);
        view.Delete(progress);
        zeob_checkpoint_commit();
    }
    txn.Commit();
}

void zewk_merge_req(ZEWK_Request* request, ZELI_List* list)
{
    if (request->SQL_stmt_id() != 0) {
        for (const ZELI_ListEntry* e = list->Head(); e != nullptr; e = e->Next()) {
            auto* kept = static_cast<ZEWK_Request*>(e->Element());
            // The same stored statement is the same text (a session's
            // statements are shared by their whole text): a hash alone
            // would merge different statements whose hashes collide.
            if (kept->SQL_stmt_id() != request->SQL_stmt_id() ||
                kept->Stat_req_lib_cache_addr().View() != request->Stat_req_lib_cache_addr().View())
                continue;
            kept->Modified(1);
            request->Duplicate(1);
            kept->Importance(std::max(kept->Importance(), request->Importance()));
            if (kept->Stats_defined() == 0)
                kept->Stats_defined(request->Stats_defined());
            if (kept->Stats_defined() != 0) {
                stats_struct other = request->Req_stats();
                zeutwk_factor_stats(&kept->Req_stats(), static_cast<unsigned long>(kept->Frequency()));
                zeutwk_factor_stats(&other, static_cast<unsigned long>(request->Frequency()));
                zeutwk_add_stats(&kept->Req_stats(), &other);
                zeutwk_divide_stats(&kept->Req_stats(),
                                    static_cast<unsigned long>(kept->Frequency() + request->Frequency()));
            }
            kept->Frequency(kept->Frequency() + request->Frequency());
            return;
        }
    }
    list->Append(request);
    request->Duplicate(0);
}

void ZEWK_Request::Write_collapsed()
{
    static const ZEDB_Statement kUpdateMerged("UPDATE ZE_REQUEST SET ZE_IMP = :2, ZE_FREQ = :3, ZE_ABS_IMP = :4, "
                                              "ZE_ABS_FREQ = :5 WHERE ZE_REQUEST = :1");
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Update();
    // As Insert sets them: a collapse runs during an import, before any
    // analysis has computed absolutes.
    Abs_imp(static_cast<double>(Importance()));
    Abs_freq(static_cast<double>(Frequency()));
    ZEVA_Int id(static_cast<int32_t>(Id()));
    ZEDB_Values binds{&id, Addr_imp(), Addr_freq(), &m_abs_imp, &m_abs_freq};
    txn.Update(kUpdateMerged, binds);
    if (Stats_defined() != 0)
        zewk_insert_stats(Id(), &m_stats);
    Update_views();
    txn.Commit();
}

long zewk_requests_using_table(long table)
{
    // A statement part stores the id of the table it reads (its negative
    // for a view).
    static const ZEDB_Statement kUsing("SELECT COUNT(DISTINCT R.ZE_REQUEST) FROM ZE_REQUEST R, ZE_SQL_CONTEXT C WHERE "
                                       "C.ZE_SQL_ID = R.ZE_SQL_ID AND (C.ZE_TABLE = :1 OR C.ZE_TABLE = :2)");
    ZEVA_Int id(static_cast<int32_t>(table));
    ZEVA_Int view(static_cast<int32_t>(-table));
    ZEVA_Int count(0);
    ZEDB_Values binds{&id, &view};
    ZEDB_Values results{&count};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(kUsing, binds, results);
    txn.Select();
    txn.CloseStream();
    txn.Commit();
    return count.Int();
}

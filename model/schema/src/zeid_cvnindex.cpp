// ZEID_CvnIndex: the storage values and the segment of a target index, its
// select and delete with the segment, the loader of a schema's indexes, its
// validation, and the unlink hook a deleted index segment calls.
#include <memory>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeut_workbench.h"

ZELI_List* ZEID_CvnIndex::s_columnList = nullptr;

namespace {

[[maybe_unused]] const long g_unlinkInstalled = zesg_install_unlink(ZESG_INDEX, zesc_unlink_segment<ZEID_CvnIndex>);

}  // namespace

ZEID_CvnIndex::ZEID_CvnIndex()
{
    for (int n = 1; n <= 3; ++n) {
        Num(n, -999);
        AddrNum(n)->DataType(ZEVA_K_USE_DEFAULTED);
    }
}

ZEID_CvnIndex::ZEID_CvnIndex(const ZEID_CvnIndex& other) : ZEID_Index(other) { }

void ZEID_CvnIndex::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEID_Index::Select();
    Select_more();
    txn.Commit();
}

void ZEID_CvnIndex::Select_more()
{
    if (Segment_id() != 0) {
        m_segment.Id(Segment_id());
        ZEMM_OptionalScope scope;
        try {
            m_segment.Select();
        } catch (const ZEEX_Warning& w) {
            if (w.Status() != ZESC_MSG_NOT_FOUND || !Mod_is_set(ZEOB_K_MOD_ADDED))
                throw;
            scope.DropFailure();
            Segment_id(0);
        }
    }
}

void ZEID_CvnIndex::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ModOr(ZEOB_K_MOD_ADDED);
    Select();
    ZEID_Index::Delete(flag);
    if (Segment_id() != 0) {
        ZESG_CvnSegment segment;
        segment.Id(Segment_id());
        segment.ZEOB_Base::Delete(1);
    }
    txn.Commit();
}

void ZEID_CvnIndex::UpdateSegment()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    UpdateStatus();
    txn.Update(ZEST_String("UPDATE ZE_INDEX SET ZE_NUM_06 = :1 WHERE ZE_INDEX = :2"),
               ZEDB_Values{AddrNum(6), AddrId()});
    txn.Commit();
}

void ZEID_CvnIndex::LoadRepositoryIndexes(ZELI_List& list, long mask)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The rows are listed first: each select below runs its own statements.
    const std::vector<zesc_listed_t> rows = zesc_list_children(Lschema(), Type());
    for (const zesc_listed_t& row : rows) {
        if (mask != 0) {
            Id(row.id);
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        ZEST_String qualified;
        zesm_build_sql_name(qualified, row.owner, row.name, 0);
        zeut_wip_message(ZESC_MSG_INDEX_LOAD, qualified);
        auto index = std::make_unique<ZEID_CvnIndex>();
        index->Mod(Mod());
        index->Id(row.id);
        index->Select();
        // A proposed index is no index of the schema yet: it is left out,
        // and its rows stay for the design that proposed it.
        if (index->Flag_is_set(ZEID_K_PROPOSED))
            continue;
        zesc_append(list, index.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

void ZEID_CvnIndex::Validate()
{
    if (!Status_is_set(0x8 | 0x10 | 0x20 | 0x800))
        StatusOr(ZEOB_K_STATUS_COMMITTED);
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    ZEID_Index::Validate();
    if (Index_type() == ZEID_ON_CLUSTER) {
        FlagsOr(ZEID_K_CLUSTER);
        if (Cluster_lschema_name().IsEmpty())
            Cluster_lschema_name(Default_lschema_name());
    }
    // The segment row of the index, when its tablespace is known to the
    // repository: its id links the index to it (a row is made when the
    // tablespace exists but the segment does not yet).
    m_segment.Database(Database());
    m_segment.Segment_type(ZESG_INDEX);
    m_segment.Owner_name(Lschema_name());
    m_segment.Segment_name(Name());
    m_segment.Tablespace_name(Tablespace_name());
    if (Tablespace_name().IsEmpty())
        return;
    const long status = m_segment.SelectIdBySchemaObject();
    if (status == ZEDB_K_ROW) {
        Segment_id(m_segment.Id());
    } else if (m_segment.Parent() != -999 && m_segment.Parent() != 0) {
        m_segment.Insert();
        Segment_id(m_segment.Id());
    }
}

void ZEID_CvnIndex::AddFromUI()
{
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

void ZEID_CvnIndex::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_COMMON, ZE_K_OBJ_INDEX, 409, 410, 411, 412, 0});
}

void ZEID_CvnIndex::Purge_list(ZELI_List& list)
{
    zesc_purge<ZEID_CvnIndex>(list);
}

// ZETS_CvnTablespace: the object and tablespace rows with the datafiles and
// segments under them, loading, collection from the target's
// SYS.DBA_TABLESPACES, and the segment information of the analysis.
#include "zets_tablespace.h"

#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedf_datafile.h"
#include "zeex_exception.h"
#include "zefm_family.h"
#include "zemm_message.h"
#include "zesg_segment.h"
#include "zeso_msgids.h"
#include "zeut_workbench.h"

namespace {

// The five recommended values are bound by position to m_recom[0] to m_recom[4]: initial, next,
// percentage, minimum, maximum. The insert, the update and the batch read of the export use the
// same order, so they have to be changed together.
const ZEDB_Statement
    kSelectRow("SELECT ZE_DEDICATED_TYPE,ZE_RECOM_STORAGE_INITIAL,ZE_RECOM_STORAGE_NEXT,ZE_RECOM_STORAGE_PCTINCREASE,"
               "ZE_RECOM_STORAGE_MINEXTENTS,ZE_RECOM_STORAGE_MAXEXTENTS FROM ZE_TABLESPACE WHERE ZE_TABLESPACE = :1");
const ZEDB_Statement kInsertRow(
    "INSERT INTO ZE_TABLESPACE (ZE_TABLESPACE,ZE_DATABASE,ZE_NAME,ZE_DEDICATED_TYPE,ZE_RECOM_STORAGE_INITIAL,"
    "ZE_RECOM_STORAGE_NEXT,ZE_RECOM_STORAGE_PCTINCREASE,ZE_RECOM_STORAGE_MINEXTENTS,ZE_RECOM_STORAGE_MAXEXTENTS) "
    "VALUES (:1,:2,:3,:4,:5,:6,:7,:8,:9)");
// The id is the last bind here but the first one in the insert.
const ZEDB_Statement
    kUpdateRow("UPDATE ZE_TABLESPACE SET ZE_DATABASE=:1,ZE_NAME=:2,ZE_DEDICATED_TYPE=:3,ZE_RECOM_STORAGE_INITIAL=:4,"
               "ZE_RECOM_STORAGE_NEXT=:5,ZE_RECOM_STORAGE_PCTINCREASE=:6,ZE_RECOM_STORAGE_MINEXTENTS=:7,"
               "ZE_RECOM_STORAGE_MAXEXTENTS=:8 WHERE ZE_TABLESPACE=:9");

// The default storage columns of the dictionary's view, in the order of the
// attributes they fill.
const char* const kStorageColumns = "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS";

}  // namespace

// A new tablespace is online and permanent, and its storage numbers and recommendations are
// missing (-999). Set_flags_from_texts relies on these starting flags, as it changes them only for
// the texts that differ.
ZETS_CvnTablespace::ZETS_CvnTablespace()
{
    Type(ZE_K_OBJ_TABLESPACE);
    NameLength(30);
    Flags(ZETS_ONLINE | ZETS_PERMANENT);
    for (int n = 3; n <= 9; ++n) {
        NumAttr(n, -999);
        NumAttrIs(n, ZEVA_K_USE_DEFAULTED);
    }
    for (ZEVA_Int& r : m_recom)
        r = ZEVA_Int(-999);
}

// The lists of datafiles and segments are not copied: a copy starts with empty ones. Both objects
// purge their lists when destroyed, so shared elements would be purged twice. The segment counts
// are not carried over either.
ZETS_CvnTablespace::ZETS_CvnTablespace(const ZETS_CvnTablespace& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_segmentTypes(other.m_segmentTypes),
      m_includeSegments(other.m_includeSegments), m_collectedStatus(other.m_collectedStatus),
      m_collectedContents(other.m_collectedContents)
{
    for (int n = 0; n < 5; ++n)
        m_recom[n] = other.m_recom[n];
}

ZETS_CvnTablespace::~ZETS_CvnTablespace()
{
    Purge();
}

// Returns the value as stored, which is after the narrowing to 32 bits.
long ZETS_CvnTablespace::Recom(int n, long v)
{
    m_recom[n] = ZEVA_Int(static_cast<int32_t>(v));
    return m_recom[n].Int();
}

// Gives one bit for each kind, so that GetSegmentInfo can combine the kinds of a tablespace in a
// single number; unlisted kinds share the bit for others.
long ZETS_CvnTablespace::Segment_type_bit(long kind)
{
    switch (kind) {
    case ZESG_ROLLBACK: return ZETS_SEG_ROLLBACK;
    case ZESG_TEMPORARY: return ZETS_SEG_TEMPORARY;
    case ZESG_CLUSTER: return ZETS_SEG_CLUSTER;
    case ZESG_INDEX: return ZETS_SEG_INDEX;
    case ZESG_TABLE: return ZETS_SEG_TABLE;
    default: return ZETS_SEG_OTHER;
    }
}

// Writes the tablespace with everything in its lists in one transaction. Validation comes before
// the replacement, so an object that fails it does not cost the stored one.
void ZETS_CvnTablespace::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        ZETS_CvnTablespace stored;
        stored.Parent(Parent());
        stored.Name(Name());
        // Exists also has to leave the id in stored, since Delete works by id and only parent and
        // name are set here.
        if (stored.Exists(0)) {
            // Part of this insert: nothing is committed before it succeeds.
            ZEOB_CommitHold hold;
            // Delete ends with a checkpoint commit of its own; the hold, which lives to the end of
            // this block, keeps that one back.
            stored.Delete(0);
        }
    }
    // The object row goes first, because the tablespace row, the datafiles and the segments all
    // refer to its id.
    ZEOB_Base::Insert();
    txn.Insert(kInsertRow,
               ZEDB_Values{AddrId(), AddrParent(), AddrName(), AddrDedicated_type(), &m_recom[0], &m_recom[1],
                           &m_recom[2], &m_recom[3], &m_recom[4]});
    long number = 0;
    for (const ZELI_ListEntry* e = m_datafiles.Head(); e != nullptr; e = e->Next()) {
        auto* file = static_cast<ZEDF_CvnDatafile*>(e->Element());
        file->Parent(Id());
        file->Tablespace_name(Name());
        // Positions follow the list and start at 1, so three files get 1, 2 and 3 whatever
        // positions they had before.
        file->Position(++number);
        file->Insert();
    }
    for (const ZELI_ListEntry* e = m_segments.Head(); e != nullptr; e = e->Next())
        Insert_segment(*static_cast<ZESG_CvnSegment*>(e->Element()));
    txn.Commit();
}

// Used by Insert for the segments in the list and by CollectTargetTablespaces for segments as they
// are read. The tablespace must be inserted already, as its id goes into the segment.
void ZETS_CvnTablespace::Insert_segment(ZESG_CvnSegment& segment)
{
    segment.Database(Parent());
    segment.Tablespace(Id());
    segment.Tablespace_name(Name());
    // A segment collected with its tablespace carries the tablespace's
    // collected mark (0x800): the database's definition file writes the
    // collected rollback segments as they stand.
    segment.StatusOr(ZEOB_K_STATUS_INVALID | (Status() & 0x800));
    segment.Insert();
}

// Removes the datafiles and segments before the tablespace row and the object row they hang on.
// Everything is found by the id, so the object need not have been selected.
void ZETS_CvnTablespace::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress != 0)
        zefm_progress(ZESO_MSG_TABLESPACE_DELETE, Name());
    ZEDF_CvnDatafile files;
    files.Parent(Id());
    files.DeleteByParent(progress);
    ZESG_CvnSegment segments;
    segments.Parent(Id());
    segments.DeleteByParent(progress);
    ZEVA_Int id(Id());
    txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_TABLESPACE WHERE ZE_TABLESPACE = :1"), ZEDB_Values{&id});
    ZEOB_Base::Delete(progress);
    zeob_checkpoint_commit();
    txn.Commit();
}

// Loads the object row by id, then the tablespace row and, if the mode asks for dependents, the
// datafiles. Segments need m_includeSegments as well.
void ZETS_CvnTablespace::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    // The dedicated type is stored in both rows. This starts with the value from the object row,
    // and the one from ZE_TABLESPACE is what the object keeps.
    ZEVA_Int dedicated(Dedicated_type());
    txn.Select(kSelectRow, ZEDB_Values{AddrId()},
               ZEDB_Values{&dedicated, &m_recom[0], &m_recom[1], &m_recom[2], &m_recom[3], &m_recom[4]});
    Dedicated_type(dedicated.Int());
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        // Empties the lists first, so that a second Select does not add the same datafiles and
        // segments again.
        Purge();
        ZEDF_CvnDatafile files;
        files.Parent(Id());
        files.LoadRepositoryDatafiles(m_datafiles);
        if (m_includeSegments != 0) {
            ZESG_CvnSegment segments;
            segments.Parent(Id());
            segments.LoadRepositorySegments(m_segments, 0);
        }
    }
    txn.Commit();
}

void ZETS_CvnTablespace::SelectIdByName()
{
    zefm_select_id_by_name(*this);
}

void ZETS_CvnTablespace::SelectByName()
{
    SelectIdByName();
    Select();
}

// Writes the object row and the tablespace row only; changes to the datafiles or segments in the
// lists are not stored by it.
void ZETS_CvnTablespace::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    ZEOB_Base::Update();
    txn.Update(kUpdateRow,
               ZEDB_Values{AddrParent(), AddrName(), AddrDedicated_type(), &m_recom[0], &m_recom[1], &m_recom[2],
                           &m_recom[3], &m_recom[4], AddrId()});
    txn.Commit();
}

// Changes both stored copies of the dedicated type in one transaction so that they stay equal. The
// other columns are not written and Validate is not run.
void ZETS_CvnTablespace::Update_dedicated_type()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_12=:1 WHERE ZE_ID=:2"),
               ZEDB_Values{AddrDedicated_type(), AddrId()});
    txn.Update(ZEST_String("UPDATE ZE_TABLESPACE SET ZE_DEDICATED_TYPE=:1 WHERE ZE_TABLESPACE=:2"),
               ZEDB_Values{AddrDedicated_type(), AddrId()});
    txn.Commit();
}

void ZETS_CvnTablespace::GetSegmentInfo()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int type(ZE_K_OBJ_SEGMENT), kind(0);
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2"),
               ZEDB_Values{AddrId(), &type}, ZEDB_Values{&m_segmentCount});
    ZEDB_Values binds{AddrId(), &type}, results{&kind};
    // DISTINCT gives one row for each kind, however many segments there are: ten tables and two
    // indexes take two fetches and set two bits. The bits are added to those already in
    // m_segmentTypes.
    txn.OpenStream(ZEST_String("SELECT DISTINCT(ZE_NUM_ATTR_02) FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2"),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        m_segmentTypes |= Segment_type_bit(kind.Int());
    txn.CloseStream();
    // The segments with SYSTEM in ZE_STR_ATTR_02 are counted only when the kinds found call for
    // it; otherwise m_systemCount keeps its value.
    if (Segment_type_is_set(ZETS_SEG_CLUSTER | ZETS_SEG_INDEX | ZETS_SEG_TABLE)) {
        txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 AND "
                               "ZE_STR_ATTR_02 = 'SYSTEM'"),
                   ZEDB_Values{AddrId(), &type}, ZEDB_Values{&m_systemCount});
    }
    txn.Commit();
}

void ZETS_CvnTablespace::LoadRepositoryTablespaces(ZELI_List& list, long mask)
{
    zefm_load(*this, list, ZEFM_BY_NAME, mask, ZESO_MSG_TABLESPACE_LOAD);
}

// A read-only tablespace keeps its online flag and gains the read-only one. Other status texts
// change nothing, and an empty contents text, as a server without CONTENTS leaves it, means
// permanent.
void ZETS_CvnTablespace::Set_flags_from_texts()
{
    if (m_collectedStatus.View() == "OFFLINE")
        FlagsClear(ZETS_ONLINE);
    else if (m_collectedStatus.View() == "READ ONLY")
        FlagsSet(ZETS_READ_ONLY);
    if (m_collectedContents.View() == "TEMPORARY")
        FlagsClear(ZETS_PERMANENT);
}

// With from_target the row is read by name. Without it the caller must have filled in the storage
// values and the collected texts, as CollectTargetTablespaces does. Both ways then turn the texts
// into flags and fetch the dependents.
void ZETS_CvnTablespace::Collect(ze_bool_t from_target)
{
    if (from_target) {
        ZEDB_ReadOnlyTargetTxn txn;
        const std::string where =
            " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_TABLESPACES") + " WHERE TABLESPACE_NAME = :1";
        ZEFM_ExtentSizes extents;
        ZEDB_Values results{&extents.initial,          &extents.next,
                            AddrStorage_minextents(),  AddrStorage_maxextents(),
                            AddrStorage_pctincrease(), &m_collectedStatus};
        long status;
        {
            ZEMM_OptionalScope scope;
            // Any database exception leads to the shorter query, not only a missing column. If
            // that one throws as well, the exception leaves Collect.
            try {
                ZEDB_Values withContents{
                    &extents.initial,          &extents.next,      AddrStorage_minextents(), AddrStorage_maxextents(),
                    AddrStorage_pctincrease(), &m_collectedStatus, &m_collectedContents};
                status =
                    txn.Select(ZEST_String((std::string("SELECT ") + kStorageColumns + ", CONTENTS" + where).c_str()),
                               ZEDB_Values{AddrName()}, withContents);
            } catch (const ZEEX_DatabaseException&) {
                // An older server: its view has no CONTENTS.
                scope.DropFailure();
                zeut_refresh();
                status = txn.Select(ZEST_String((std::string("SELECT ") + kStorageColumns + where).c_str()),
                                    ZEDB_Values{AddrName()}, results);
            }
            // Whatever the query signals is dropped.
            scope.DropFailure();
        }
        // Checked after the optional scope has ended, so that a message about a missing row is not
        // dropped with the signals of the query.
        zeob_require_row(status);
        extents.Store(AddrStorage_initial(), AddrStorage_next(), Name());
        zeut_refresh();
        txn.Commit();
    }
    zeut_refresh();
    Storage(1);
    Set_flags_from_texts();
    // Returns before the purge, so without dependents in the mode the lists stay as they are.
    if (!Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
        return;
    Purge();
    ZEDF_CvnDatafile files;
    files.Tablespace_name(Name());
    files.CollectTargetDatafiles(m_datafiles);
    zeut_refresh();
    if (m_includeSegments != 0) {
        ZESG_CvnSegment segments;
        segments.Tablespace_name(Name());
        segments.CollectTargetSegments(m_segments);
        zeut_refresh();
    }
}

void ZETS_CvnTablespace::CollectTargetTablespaces()
{
    ZEDB_ReadOnlyTargetTxn target;
    ZEDB_ReadWriteRepositoryTxn txn;
    // The tablespaces are listed first; each is then collected with
    // statements of its own and committed on its own.
    std::vector<ZETS_CvnTablespace> rows;
    // Runs parallel to rows: extents[i] holds the sizes of rows[i] until Store converts them, so
    // both must grow together.
    std::vector<ZEFM_ExtentSizes> extents;
    {
        // A copy of this object, so the parent and the mode reach every tablespace collected. It
        // is the buffer of the fetch, and each push_back below saves a copy before the next fetch
        // overwrites it.
        ZETS_CvnTablespace row(*this);
        ZEFM_ExtentSizes sizes;
        const std::string from =
            " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_TABLESPACES") + " ORDER BY TABLESPACE_NAME";
        // Named lists: the open stream reads them at every fetch.
        ZEDB_Values withContents{row.AddrName(),
                                 &sizes.initial,
                                 &sizes.next,
                                 row.AddrStorage_minextents(),
                                 row.AddrStorage_maxextents(),
                                 row.AddrStorage_pctincrease(),
                                 &row.m_collectedStatus,
                                 &row.m_collectedContents};
        ZEDB_Values withoutContents{row.AddrName(),
                                    &sizes.initial,
                                    &sizes.next,
                                    row.AddrStorage_minextents(),
                                    row.AddrStorage_maxextents(),
                                    row.AddrStorage_pctincrease(),
                                    &row.m_collectedStatus};
        {
            ZEMM_OptionalScope scope;
            try {
                target.OpenStream(
                    ZEST_String(
                        (std::string("SELECT TABLESPACE_NAME, ") + kStorageColumns + ", CONTENTS" + from).c_str()),
                    nullptr, withContents);
            } catch (const ZEEX_DatabaseException&) {
                // An older server: its view has no CONTENTS.
                scope.DropFailure();
                // m_collectedContents is not bound here, so it keeps the value the copied row
                // started with.
                target.OpenStream(
                    ZEST_String((std::string("SELECT TABLESPACE_NAME, ") + kStorageColumns + from).c_str()), nullptr,
                    withoutContents);
            }
        }
        while (target.Select() == ZEDB_K_ROW) {
            rows.push_back(row);
            extents.push_back(sizes);
        }
        target.CloseStream();
    }
    long position = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ZETS_CvnTablespace& tablespace = rows[i];
        zefm_progress(ZESO_MSG_TABLESPACE_COLLECT, tablespace.Name());
        // A tablespace with a size the repository cannot hold is left out
        // by name (its message pending); the others are collected.
        try {
            extents[i].Store(tablespace.AddrStorage_initial(), tablespace.AddrStorage_next(), tablespace.Name());
            // The position is raised only after a tablespace has been collected. If the second of
            // three is left out, the others get 0 and 1, without a gap.
            tablespace.Position(position);
            // Keeps Collect from loading segments into memory. Whether they are wanted is still
            // read from this object's own m_includeSegments below.
            tablespace.m_includeSegments = 0;
            tablespace.Collect(0);
        } catch (const ZEEX_Error& e) {
            // Only errors that zefm_left_out accepts skip the tablespace; others end the whole
            // collection. Insert stands outside the try, so a failure there is not skipped either.
            if (!zefm_left_out(e))
                throw;
            tablespace.Purge();
            continue;
        }
        ++position;
        tablespace.Insert();
        // The segments go in as they are read, in the tablespace's commit:
        // none is kept in memory.
        if (m_includeSegments != 0) {
            ZESG_CvnSegment segments;
            segments.Tablespace_name(tablespace.Name());
            segments.CollectTargetSegments([&](ZESG_CvnSegment& segment) { tablespace.Insert_segment(segment); });
            zeut_refresh();
        }
        // Lets go of the datafiles now, as rows keeps its elements until the method ends.
        tablespace.Purge();
        zeob_checkpoint_commit();
    }
    target.Commit();
    txn.Commit();
}

void ZETS_CvnTablespace::Purge()
{
    ZEDF_CvnDatafile::Purge_list(m_datafiles);
    ZESG_CvnSegment::Purge_list(m_segments);
}

void ZETS_CvnTablespace::Purge_list(ZELI_List& list)
{
    zefm_purge_list<ZETS_CvnTablespace>(list);
}

void ZETS_CvnTablespace::Validate()
{
    // The empty function means that a tablespace adds no checks of its own to those of
    // zefm_validate.
    zefm_validate(*this, [] {});
}

void ZETS_CvnTablespace::AddFromUI()
{
    // The checks for an object added by hand run before Insert, which then runs Validate as for
    // any other tablespace.
    zefm_validate_added(*this);
    Insert();
}

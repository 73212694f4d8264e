// ZESG_CvnSegment: collection from the target's SYS.DBA_SEGMENTS and
// SYS.DBA_ROLLBACK_SEGS, loading, lookups by name, the rollback segment's
// statement and export, and the property-page attributes.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zefm_family.h"
#include "zemm_message.h"
#include "zesg_segment.h"
#include "zesm_names.h"
#include "zeso_msgids.h"
#include "zeut_workbench.h"
#include "zeva_float.h"
#include "zewr_report_writer.h"

namespace {

// Ties the dictionary's text for a segment type to the number stored for it and to the message
// that displays it. Kind_of returns 0 for an unknown text, so 0 cannot serve as a kind.
struct Kind {
    const char* text;
    long kind;
    long message;
};
const Kind kKinds[] = {{"CLUSTER", ZESG_CLUSTER, ZESO_MSG_KIND_CLUSTER},
                       {"INDEX", ZESG_INDEX, ZESO_MSG_KIND_INDEX},
                       {"TABLE", ZESG_TABLE, ZESO_MSG_KIND_TABLE},
                       {"ROLLBACK", ZESG_ROLLBACK, ZESO_MSG_KIND_ROLLBACK},
                       {"DEFERRED ROLLBACK", ZESG_DEFERRED_ROLLBACK, ZESO_MSG_KIND_DEFERRED_ROLLBACK},
                       {"TEMPORARY", ZESG_TEMPORARY, ZESO_MSG_KIND_TEMPORARY},
                       {"CACHE", ZESG_CACHE, ZESO_MSG_KIND_CACHE}};

// The place in this array plus one is the stored state: OFFLINE is 1, NEEDS RECOVERY is 5.
// Reordering it would change what stored rows mean, and a new entry also needs the loop bound in
// Rbs_status_of raised.
const char* const kRbsStates[] = {"OFFLINE", "ONLINE", "INVALID", "PARTLY AVAILABLE", "NEEDS RECOVERY"};

// The longest name of a table, index or cluster the repository keeps.
constexpr unsigned long kSchemaObjectNameLength = 30;

// The columns of a segment row of DBA_SEGMENTS before its storage values.
const char kSegmentColumns[] = "OWNER, SEGMENT_NAME, SEGMENT_TYPE, BYTES, EXTENTS, ";

}  // namespace

// The whole text must match, case included, so "DEFERRED ROLLBACK" is never taken for "ROLLBACK".
// A type outside the table, such as "INDEX PARTITION", gives 0, and Collect then keeps the segment
// type already set.
long ZESG_CvnSegment::Kind_of(const ZEST_String& text)
{
    for (const Kind& k : kKinds) {
        if (text.View() == k.text)
            return k.kind;
    }
    return 0;
}

long ZESG_CvnSegment::Rbs_status_of(const ZEST_String& text)
{
    for (long n = 0; n < 5; ++n) {
        if (text.View() == kRbsStates[n])
            return n + 1;
    }
    return 0;
}

void ZESG_CvnSegment::SelectIdByName()
{
    zefm_select_id_by_name(*this);
}

void ZESG_CvnSegment::SelectByName()
{
    SelectIdByName();
    Select();
}

void ZESG_CvnSegment::SelectBySchemaObject()
{
    // Select reads by the id found here, so a missing row has to stop the method first.
    zeob_require_row(SelectIdBySchemaObject());
    Select();
}

void ZESG_CvnSegment::LoadRepositorySegments(ZELI_List& list, long mask)
{
    zefm_load(*this, list, ZEFM_BY_NAME, mask);
}

// With from_target set, reads the segment's own row first. Without it, m_collectedType and the
// sizes must already be filled, as ReadTargetSegments does; what remains is to settle the type
// and, for a rollback segment, its owner and state.
void ZESG_CvnSegment::Collect(ze_bool_t from_target)
{
    if (from_target) {
        ZEDB_ReadOnlyTargetTxn txn;
        ZEVAFloat bytes(-999);
        ZEFM_ExtentSizes extents;
        // Results are matched to columns by place: type, bytes and extents first, then the storage
        // values in the order of StorageColumnList.
        ZEDB_Values results{&m_collectedType, &bytes, AddrExtents()};
        AddStorageValues(results, extents);
        zeob_require_row(txn.Select(ZEST_String(("SELECT SEGMENT_TYPE, BYTES, EXTENTS, " + StorageColumnList() +
                                                 " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_SEGMENTS") +
                                                 " WHERE OWNER = :1 AND SEGMENT_NAME = :2 AND TABLESPACE_NAME = :3")
                                                    .c_str()),
                                    ZEDB_Values{AddrOwner_name(), AddrSegment_name(), AddrTablespace_name()}, results));
        txn.Commit();
        // The extents arrive as floating-point values and are range-checked here, so one too large
        // for 32 bits is refused by name instead of overflowing.
        extents.Store(AddrStorage_initial(), AddrStorage_next(), Segment_name());
        Size(zefm_size_units(bytes, Segment_name()));
    }
    Storage(1);
    if (const long kind = Kind_of(m_collectedType))
        Segment_type(kind);
    if (Segment_type() != ZESG_ROLLBACK)
        return;
    ZEDB_ReadOnlyTargetTxn txn;
    // Serves as both bind and result. Being a copy, it leaves the object's owner untouched unless
    // a row is found.
    ZEST_String owner(Owner_name());
    const long status =
        txn.Select(ZEST_String(("SELECT OWNER, STATUS FROM " + ZECO_TargetSession::TargetView("SYS.DBA_ROLLBACK_SEGS") +
                                " WHERE (OWNER = :1 OR OWNER = 'PUBLIC') AND SEGMENT_NAME = :2")
                                   .c_str()),
                   ZEDB_Values{&owner, AddrSegment_name()}, ZEDB_Values{&owner, &m_collectedRbsStatus});
    txn.Commit();
    if (status != ZEDB_K_ROW)
        return;
    Owner_name(owner);
    // A public rollback segment is listed under PUBLIC whatever owner was asked for. A segment
    // that came in with owner SYS leaves here with owner PUBLIC and RBS_Public set to 1.
    if (owner.View() == "PUBLIC")
        RBS_Public(1);
    // A state outside kRbsStates gives 0 and leaves RBS_Status as it was.
    if (const long state = Rbs_status_of(m_collectedRbsStatus))
        RBS_Status(state);
}

// Hands over one segment per row, with its ownership, while the stream is still open. Type and
// state are not settled yet: the callback's side must call Collect(0) for that.
void ZESG_CvnSegment::ReadTargetSegments(const std::function<void(std::unique_ptr<ZESG_CvnSegment>)>& row_read)
{
    // Every fetch overwrites this one object, and the segments handed on are copies of it. They
    // thus carry over what the caller had set, such as the tablespace name.
    ZESG_CvnSegment row(*this);
    ZEVAFloat bytes(-999);
    ZEFM_ExtentSizes extents;
    ZEDB_Values binds{AddrTablespace_name()};
    // The older server's dictionary has no FREELISTS and FREELIST_GROUPS:
    // when the query with them fails, it runs again without them, and the
    // two values stay missing.
    ZEDB_Values without_freelists{};
    ZEDB_Values results{};
    // The values must stand in the order of kSegmentColumns. Both lists point to the same
    // variables, so the loop below reads a row the same way whichever query delivered it.
    for (ZEDB_Values* values : {&without_freelists, &results}) {
        for (ZEEL_Element* value : std::initializer_list<ZEEL_Element*>{
                 row.AddrOwner_name(), row.AddrSegment_name(), &row.m_collectedType, &bytes, row.AddrExtents()})
            values->Add(value);
    }
    row.AddStorageValues(without_freelists, extents, kStorageWithoutFreelists);
    row.AddStorageValues(results, extents);
    long read = 0;
    const auto select = [&](const std::string& columns, ZEDB_Values& into) {
        ZEDB_ReadOnlyTargetTxn txn;
        txn.OpenStream(
            ZEST_String(("SELECT " + columns + " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_SEGMENTS") +
                         " WHERE TABLESPACE_NAME = :1 ORDER BY OWNER, SEGMENT_NAME")
                            .c_str()),
            binds, into);
        while (txn.Select() == ZEDB_K_ROW) {
            // Counts rows that are left out too, and counts before row_read runs. A database error
            // thrown by the callback therefore finds read above 0 and is passed on, not taken for
            // a missing column.
            ++read;
            // A segment with a size the repository cannot hold is left out
            // by name (its message pending); the others are collected.
            // The segment of a table, index or cluster whose name the
            // repository cannot hold goes with its object, told as the
            // schema tells it.
            const long kind = Kind_of(row.m_collectedType);
            // The 30-character limit is applied here to these three kinds; other segments go on
            // without this test.
            if (kind == ZESG_CLUSTER || kind == ZESG_INDEX || kind == ZESG_TABLE) {
                const char* const word = kind == ZESG_TABLE ? "table" : kind == ZESG_INDEX ? "index" : "cluster";
                if (!zefm_name_fits(word, row.Owner_name(), row.Segment_name(), kSchemaObjectNameLength))
                    continue;
            }
            auto segment = std::make_unique<ZESG_CvnSegment>(row);
            try {
                ZEST_String who;
                zesm_build_sql_name(who, row.Owner_name(), row.Segment_name(), 0);
                // Stored into the copy, not into row. If either conversion throws, the copy is
                // destroyed and row is ready for the next fetch.
                extents.Store(segment->AddrStorage_initial(), segment->AddrStorage_next(), who);
                segment->Size(zefm_size_units(bytes, row.Segment_name()));
            } catch (const ZEEX_Error& e) {
                if (!zefm_left_out(e))
                    throw;
                continue;
            }
            row_read(std::move(segment));
        }
        txn.CloseStream();
        txn.Commit();
    };
    ZEMM_OptionalScope scope;
    try {
        select(kSegmentColumns + StorageColumnList(), results);
    } catch (const ZEEX_DatabaseException&) {
        // Once a row has been read, a second run would deliver the first segments twice.
        if (read != 0)
            throw;
        scope.DropFailure();
        // Called from the handler, so a failure of this query leaves the method and is not tried
        // again.
        select(kSegmentColumns + StorageColumnList(kStorageWithoutFreelists), without_freelists);
    }
}

void ZESG_CvnSegment::CollectTargetSegments(ZELI_List& list)
{
    // The rows are read whole first; the rollback segments among them then
    // read their state with statements of their own.
    std::vector<std::unique_ptr<ZESG_CvnSegment>> rows;
    ReadTargetSegments([&](std::unique_ptr<ZESG_CvnSegment> segment) { rows.push_back(std::move(segment)); });
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    for (auto& segment : rows) {
        // Collect can throw, so it runs while rows still owns the segment; release gives it up
        // only for the append.
        segment->Collect(0);
        zeut_refresh();
        list.Append(segment.release(), ZELI_REFERENCE);
    }
    zeut_refresh();
}

// The sink sees the rollback segments last, out of the query's name order. It gets a reference to
// a segment that is destroyed afterwards, so it must copy what it wants to keep.
void ZESG_CvnSegment::CollectTargetSegments(const std::function<void(ZESG_CvnSegment&)>& sink)
{
    // A rollback segment's state is read with a statement of its own, which
    // waits until the read of the rows is over; every other segment is
    // collected and handed on as it is read.
    std::vector<std::unique_ptr<ZESG_CvnSegment>> rollback;
    ReadTargetSegments([&](std::unique_ptr<ZESG_CvnSegment> segment) {
        const long kind = Kind_of(segment->m_collectedType);
        // Falls back to the stored type for an unknown text, just as Collect does. Both must
        // agree, or Collect would run its second statement while the rows are still being read.
        if ((kind != 0 ? kind : segment->Segment_type()) == ZESG_ROLLBACK) {
            rollback.push_back(std::move(segment));
            return;
        }
        segment->Collect(0);
        zeut_refresh();
        sink(*segment);
    });
    for (auto& segment : rollback) {
        segment->Collect(0);
        zeut_refresh();
        sink(*segment);
    }
    zeut_refresh();
}

void ZESG_CvnSegment::Format_RBS(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    // Leaves the text empty, which makes zefm_export_text write no statement.
    if (action == ZESM_NO_ACTION)
        return;
    text += ZEST_String("\n");
    ZEST_String name;
    zesm_build_sql_name(name, Segment_name(), 0);
    zeut_wip_message(ZESO_MSG_RBS_FORMAT, name);
    // DROP takes no PUBLIC keyword, so public and private segments share this form.
    if (action == ZESM_DROP) {
        text += ZEST_String("DROP ROLLBACK SEGMENT ");
        text += name;
        text += ZEST_String(";");
    } else if (action == ZESM_CREATE) {
        text += ZEST_String(RBS_Public() != 0 ? "CREATE PUBLIC ROLLBACK SEGMENT " : "CREATE ROLLBACK SEGMENT ");
        text += name;
        // Indents the clauses that follow; the matching decrease below keeps the indent from
        // reaching whatever is added to the text next.
        text.IncrLeftMargin(4);
        if (!Tablespace_name().View().empty()) {
            ZEST_String tablespace;
            zesm_build_sql_name(tablespace, Tablespace_name(), 0);
            text += ZEST_String("\nTABLESPACE ");
            text += tablespace;
        }
        Format_storage_clause(text, 0);
        text += ZEST_String(";");
        text.DecrLeftMargin(4);
    }
    // A change has no statement: the line break stays alone.
}

// For segments other than rollback ones the text stays empty, and at most their user rules are
// exported.
void ZESG_CvnSegment::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text;
    zefm_work_text(text);
    if (Segment_type() == ZESG_ROLLBACK)
        Format_RBS(text);
    zefm_export_text(*this, text, writer);
}

// Selects by database, not by parent, so it covers the rollback segments of all its tablespaces.
// Deferred ones are selected as well, but Export formats no statement for them.
void ZESG_CvnSegment::ExportRepositoryRBSs(ZEWR_Report_writer& writer)
{
    std::vector<long> ids;
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int type(ZE_K_OBJ_SEGMENT), rollback(ZESG_ROLLBACK), deferred(ZESG_DEFERRED_ROLLBACK), id(-999);
        ZEDB_Values binds{AddrDatabase(), &type, &rollback, &deferred}, results{&id};
        txn.OpenStream(ZEST_String("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NUM_ATTR_01=:1 AND ZE_TYPE=:2 AND "
                                   "ZE_NUM_ATTR_02 IN (:3,:4) ORDER BY ZE_POSITION ASC, ZE_ID ASC"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(id.Int());
        txn.CloseStream();
        txn.Commit();
    }
    // The ids are complete and the read transaction is over before each segment runs its own
    // Select.
    for (long id : ids) {
        ZESG_CvnSegment segment;
        segment.Mod(Mod());
        segment.Id(id);
        segment.Select();
        segment.Export(writer);
    }
}

// The value must be a ZEVA_Int, because the cast is unchecked; AttributesOnEdit attaches this
// method to the segment type alone.
void ZESG_CvnSegment::Display_type(ZEVABaseType* value, ZEST_String& text)
{
    const long kind = static_cast<ZEVA_Int*>(value)->Int();
    // Stays in force for a number that kKinds does not list, including 0 and -999.
    long message = ZESO_MSG_KIND_OTHER;
    for (const Kind& k : kKinds) {
        if (k.kind == kind)
            message = k.message;
    }
    std::unique_ptr<ZEMM_Message> m(ZEMM_Message::NewMessage(message));
    text = m->Message();
}

void ZESG_CvnSegment::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowSegment_type)->Displayer(&Display_type);
    const bool rollback = Segment_type() == ZESG_ROLLBACK;
    if (rollback)
        AddAttribute(RowRBS_Public);
    AddAttribute(RowStorage_initial);
    AddAttribute(RowStorage_next);
    AddAttribute(RowStorage_minextents);
    // A negative maximum other than -999 means unlimited: -1 shows the message text, while -999 is
    // a missing value and takes the ordinary row.
    if (Storage_maxextents() != -999 && Storage_maxextents() < 0) {
        std::unique_ptr<ZEMM_Message> m(ZEMM_Message::NewMessage(ZESO_MSG_UNLIMITED_EXTENTS));
        // Held in a member because the attribute is given its address, and a local string would be
        // gone when the method returns.
        m_unlimitedText = std::make_unique<ZEST_String>(m->Message());
        AddAttribute(m_unlimitedText.get(), RowStorage_maxextents.label, RowStorage_maxextents.flags, nullptr, nullptr,
                     nullptr);
    } else {
        AddAttribute(RowStorage_maxextents);
    }
    AddAttribute(RowStorage_pctincrease);
    AddAttribute(RowStorage_freelists);
    AddAttribute(RowStorage_freelist_groups);
    if (rollback)
        AddAttribute(RowRBS_Optimal);
}

void ZESG_CvnSegment::AddFromUI()
{
    // Comes before Insert so that a throw during validation keeps the segment out of the
    // repository.
    zefm_validate_added(*this);
    Insert();
}

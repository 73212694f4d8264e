// ZEVD_Validate: the record, its child list and its statements on
// ZE_VALIDATE, and the recommendation list section of the analysis report.
#include "zevd_validate.h"

#include <vector>

#include "zeob_base.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// The binds are positional, so Insert() must list its ten members in exactly this column order. A
// column added here needs its member at the same place there.
const ZEDB_Statement
    kInsert("INSERT INTO ZE_VALIDATE (ZE_ID, ZE_PARENT_CONTAINER,ZE_LEVEL,ZE_RECOMMENDATION, ZE_DETAILS_START, "
            "ZE_DETAILS_END,ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, ZE_STATUS) VALUES "
            "(:1,:2,:3,:4,:5,:6,:7,:8,:9,:10)");
// The findings of an analysis: the analyst's kept rejections stay
// (zevd_rejections.h).
const ZEDB_Statement kDelete("DELETE FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE <> 9002");
// The proposed indexes the session's findings name: still a proposal to
// create (status 0x8 alone), never a collected index.
const ZEDB_Statement kProposals("SELECT DISTINCT O.ZE_ID FROM ZE_VALIDATE V, ZE_OBJECT O WHERE V.ZE_ID = :1 "
                                "AND V.ZE_OBJECT_TYPE = 408 AND O.ZE_ID = V.ZE_OBJECT_ID AND O.ZE_TYPE = 408 "
                                "AND O.ZE_STATUS = 8");
// An index's rows, as the index's own deletion removes them: the segment
// row its placement made first (its id is on the index's row).
const char* const kProposalRows[] = {
    "DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND ZE_ID IN (SELECT ZE_NUM_06 FROM ZE_INDEX WHERE ZE_INDEX = :1)",
    "DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = :1",
    "DELETE FROM ZE_SQL_INDEX WHERE ZE_INDEX = :1",
    "DELETE FROM ZE_INDEX WHERE ZE_INDEX = :1",
    "DELETE FROM ZE_JOURNAL WHERE ZE_ID = :1",
    "DELETE FROM ZE_OBJECT WHERE ZE_ID = :1"};
// Reads one level of the tree, namely the rows whose parent is the container bound to :2. Sorting
// by ZE_DETAILS_START puts siblings in the order of their segments. The parent itself is not
// selected, since it equals :2 and the loader sets it. The column order must match the result list
// in LoadRecommendationList().
const ZEDB_Statement
    kLoad("SELECT ZE_DETAILS_START, ZE_DETAILS_END, ZE_OBJECT_ID,ZE_OBJECT_TYPE, ZE_RECOMMENDATION, "
          "ZE_ATTRIBUTE_NAME, ZE_STATUS,ZE_LEVEL FROM ZE_VALIDATE WHERE ZE_ID = :1  AND ZE_PARENT_CONTAINER = :2 "
          "ORDER BY ZE_ID, ZE_PARENT_CONTAINER, ZE_DETAILS_START");
// Counts direct children, sub-containers and findings alike, and nothing deeper: a container whose
// one child is a container with five findings counts 1.
const ZEDB_Statement kChildCount("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = :1  AND ZE_PARENT_CONTAINER = :2 ");
// ZE_LEVEL is not among the columns, so a record filled through SelectById() keeps whatever level
// it had before.
const ZEDB_Statement
    kSelectById("SELECT ZE_DETAILS_START, ZE_DETAILS_END, ZE_RECOMMENDATION,ZE_PARENT_CONTAINER, ZE_ATTRIBUTE_NAME, "
                "ZE_STATUS FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_ID = :2 AND ZE_OBJECT_TYPE = :3");
// The session takes part in the match: two sessions may hold findings with
// the same object and segment range, and a review in one must not change
// the other.
const ZEDB_Statement
    kUpdateStatus("UPDATE ZE_VALIDATE SET ZE_STATUS = :1 WHERE ZE_OBJECT_ID = :2 AND ZE_DETAILS_START = :3 AND "
                  "ZE_DETAILS_END = :4 AND ZE_ID = :5");
const ZEDB_Statement kExistsForType("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE = :2");
// The object type plays no part here, so rows of type 9002 count too, unlike in kList.
const ZEDB_Statement kExistsForId("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_ID = :2");
// Reads the session as one flat list instead of level by level. The report rebuilds the grouping
// from this order alone, so each container's row has to sort ahead of its findings.
const ZEDB_Statement kList("SELECT ZE_OBJECT_TYPE,ZE_RECOMMENDATION,ZE_LEVEL FROM ZE_VALIDATE WHERE ZE_ID = :1 AND "
                           "ZE_OBJECT_TYPE <> 9002 ORDER BY ZE_ID, ZE_DETAILS_START");

// Runs a statement that yields a single number, in a read-only transaction of its own. That lets
// LoadRecommendationList() call it through CountChildren() while its own stream is still open.
long Count(const ZEDB_Statement& sql, ZELI_List* binds)
{
    ZEVA_Int n(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, binds, ZEDB_Values{&n});
    txn.Commit();
    return n.Int();
}

// Report styles of the list: the heading and container text, and the
// bulleted finding.
constexpr zewr_style_name_t kHeadingStyle = 9;
constexpr zewr_style_name_t kFindingStyle = 10;

}  // namespace

ZEVD_Validate::ZEVD_Validate() = default;

// A copy takes the record's fields and its child count, but neither the child list nor the loaded
// mark. A copied container therefore has to load its children itself, even if the source had
// already done so.
ZEVD_Validate::ZEVD_Validate(const ZEVD_Validate& other)
    : ZEEL_Element(other), m_childCount(other.m_childCount), m_recommendation(other.m_recommendation),
      m_parentContainer(other.m_parentContainer), m_level(other.m_level), m_tuneSession(other.m_tuneSession),
      m_detailsStart(other.m_detailsStart), m_detailsEnd(other.m_detailsEnd), m_objectId(other.m_objectId),
      m_objectType(other.m_objectType), m_attributeName(other.m_attributeName), m_status(other.m_status),
      m_parent(other.m_parent), m_handle(other.m_handle)
{ }

ZEVD_Validate& ZEVD_Validate::operator=(const ZEVD_Validate& other)
{
    if (this == &other)
        return *this;
    m_childCount = other.m_childCount;
    m_loaded = other.m_loaded;
    m_recommendation.Copy(other.m_recommendation);
    m_parentContainer = other.m_parentContainer;
    m_level = other.m_level;
    m_tuneSession = other.m_tuneSession;
    m_detailsStart = other.m_detailsStart;
    m_detailsEnd = other.m_detailsEnd;
    m_objectId = other.m_objectId;
    m_objectType = other.m_objectType;
    m_attributeName.Copy(other.m_attributeName);
    m_status = other.m_status;
    m_parent = other.m_parent;
    m_handle = other.m_handle;
    return *this;
}

ZEVD_Validate::~ZEVD_Validate()
{
    delete m_children;  // the list owns its records
}

ZELI_List* ZEVD_Validate::RecommendationList()
{
    // The list is made on first use, so findings and containers that are never opened carry none.
    // Callers can rely on a non-null result.
    if (!m_children)
        m_children = new ZELI_List(ZELI_CLONE);
    return m_children;
}

void ZEVD_Validate::ClearRecommendationList()
{
    if (m_children)
        m_children->Purge();
    // The list object itself stays for the next load. Resetting the mark makes Loaded() tell an
    // unread container from one that was read and found empty.
    m_loaded = 0;
}

long ZEVD_Validate::CountChildren(long container)
{
    ZEVA_Int session(TuneSession()), parent(static_cast<int32_t>(container));
    return Count(kChildCount, ZEDB_Values{&session, &parent});
}

void ZEVD_Validate::LoadRecommendationList()
{
    // Emptying the list first makes a repeated load replace the children instead of appending them
    // again. Pointers to the old children are not valid after this.
    ClearRecommendationList();
    ZELI_List* children = RecommendationList();
    // One record serves as the fetch buffer for all rows. Its session is set before the loop
    // because CountChildren() reads it, and the kLoad columns do not supply it.
    ZEVD_Validate row;
    row.TuneSession(TuneSession());
    row.Parent(this);
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&m_tuneSession, &m_objectId};
    ZEDB_Values results{&row.m_detailsStart,   &row.m_detailsEnd,    &row.m_objectId, &row.m_objectType,
                        &row.m_recommendation, &row.m_attributeName, &row.m_status,   &row.m_level};
    txn.OpenStream(kLoad, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        row.Parent_container(ObjectId());
        // A container's row holds its own number in ZE_OBJECT_ID, which is what its children carry
        // as parent. Other types get 0 without a query. The children are counted here but not
        // loaded; each container is read when its own LoadRecommendationList() is called.
        row.Child_count(row.ObjectType() == ZE_K_OBJ_CONTAINER ? row.CountChildren(row.ObjectId()) : 0);
        // The list must take a copy, because the next fetch overwrites the same row object.
        children->Append(&row, ZELI_CLONE);
    }
    txn.CloseStream();
    txn.Commit();
    // Set after the stream has been read to its end and the transaction committed, so a load
    // broken off by an exception leaves the mark at 0.
    m_loaded = 1;
}

void ZEVD_Validate::LoadRecommendationList(long progress)
{
    // The first message comes before the old list is cleared. If the message call throws because
    // the user cancelled, neither the present children nor the loaded mark has changed.
    if (progress)
        zeut_wip_message(ZEVD_MSG_LOADING);
    LoadRecommendationList();
    if (progress)
        zeut_wip_message(ZEVD_MSG_LOADED);
}

// Works on the target alone: its session, object id and object type are the key and must be set
// before the call. The other members of the calling object are not used.
void ZEVD_Validate::SelectById(ZEVD_Validate* target)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(kSelectById, ZEDB_Values{&target->m_tuneSession, &target->m_objectId, &target->m_objectType},
               ZEDB_Values{&target->m_detailsStart, &target->m_detailsEnd, &target->m_recommendation,
                           &target->m_parentContainer, &target->m_attributeName, &target->m_status});
    txn.Commit();
}

// Writes the status held in memory, so change it with StatusOr() or StatusClear() first. The
// segment range is part of the match, so the record must come from a load or from SelectById(),
// not just carry an object id.
void ZEVD_Validate::UpdateStatus()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kUpdateStatus, ZEDB_Values{&m_status, &m_objectId, &m_detailsStart, &m_detailsEnd, &m_tuneSession});
    txn.Commit();
}

void ZEVD_Validate::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kInsert,
                   ZEDB_Values{&m_tuneSession, &m_parentContainer, &m_level, &m_recommendation, &m_detailsStart,
                               &m_detailsEnd, &m_objectId, &m_objectType, &m_attributeName, &m_status});
    txn.Commit();
}

void ZEVD_Validate::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The ids are gathered first and the stream closed before the deletes run, so no row is
    // removed from under the open query. This must also precede kDelete, because kProposals finds
    // the indexes through the very findings that kDelete removes.
    std::vector<long> proposals;
    ZEVA_Int id(0);
    ZEDB_Values binds{&m_tuneSession};
    ZEDB_Values out{&id};
    txn.OpenStream(kProposals, binds, out);
    while (txn.Select() == ZEDB_K_ROW)
        proposals.push_back(id.Int());
    txn.CloseStream();
    for (long proposal : proposals) {
        ZEVA_Int bound(static_cast<int32_t>(proposal));
        // The order of the statements matters: the first one looks up the segment's id in
        // ZE_INDEX, so it has to run while the index's row is still there.
        for (const char* sql : kProposalRows)
            txn.DeleteIfExists(ZEST_String(sql), ZEDB_Values{&bound});
        zeob_purge_user_rules(proposal);
    }
    txn.DeleteIfExists(kDelete, ZEDB_Values{&m_tuneSession});
    // The proposals' rows and the findings go in one transaction, so a failure before this point
    // does not leave findings that name indexes already deleted.
    txn.Commit();
}

ze_bool_t ZEVD_Validate::ExistsForType()
{
    return Count(kExistsForType, ZEDB_Values{&m_tuneSession, &m_objectType}) >= 1;
}

ze_bool_t ZEVD_Validate::ExistsForId()
{
    return Count(kExistsForId, ZEDB_Values{&m_tuneSession, &m_objectId}) >= 1;
}

long ZEVD_Validate::FindingCount(long session)
{
    // Unlike kDelete and kList, which leave out 9002 alone, this count also skips types 9000 and
    // 9001.
    static const ZEDB_Statement findings("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE NOT IN "
                                         "(9000, 9001, 9002)");
    ZEVA_Int sessionValue(static_cast<int32_t>(session));
    return Count(findings, ZEDB_Values{&sessionValue});
}

std::unordered_set<long> ZEVD_Validate::RejectedObjects(long session, ze_type_t type)
{
    // An object qualifies when the lowest bit is set in the status of every one of its rows of
    // this type. With statuses 0x10801 and 0x10800 the minimum is 0 and the object is left out;
    // with 0x10801 twice it is 1 and the object is returned.
    static const ZEDB_Statement rejected(
        "SELECT ZE_OBJECT_ID FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE = :2 "
        "GROUP BY ZE_OBJECT_ID HAVING MIN(ZE_STATUS & 1) = 1");
    ZEVA_Int sessionValue(static_cast<int32_t>(session)), typeValue(static_cast<int32_t>(type)), id(0);
    std::unordered_set<long> ids;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&sessionValue, &typeValue}, results{&id};
    txn.OpenStream(rejected, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.insert(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}

// Defines its two styles on the caller's writer and deletes them at the end, so the caller must
// not be using style numbers 9 and 10 for its own text.
void ZEVD_Validate::WriteRecommendationList(ZEWR_Report_writer& writer)
{
    writer.Define_style(kHeadingStyle, ZEWR_DATA);
    writer.Define_field(kHeadingStyle, 1, ZEWR_FT_STRING, 0, 4, 80, 0, ' ', ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                        ZEWR_ATTR_NONE);
    writer.Define_style(kFindingStyle, ZEWR_DATA);
    writer.Define_field(kFindingStyle, 1, ZEWR_FT_STRING, 0, 6, 80, 0, ' ', ZEWR_JUST_NONE, ZEWR_JUST_NONE,
                        ZEWR_ATTR_NONE);
    writer.Define_field(kFindingStyle, 2, ZEWR_FT_EXTERNAL_STRING, 0, 1, 1, 0, ' ', ZEWR_JUST_NONE, ZEWR_JUST_NONE,
                        ZEWR_ATTR_NONE);
    // The bullet is the same for each finding, so it is set once here; the loop changes its column
    // and the text of field 1.
    writer.Set(kFindingStyle, 2, ZEVD_MSG_BULLET);

    ZEVA_Int type(-999), level(0);
    ZEST_String text;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&m_tuneSession};
    ZEDB_Values results{&type, &text, &level};
    txn.OpenStream(kList, binds, results);
    writer.Blank_line();
    ZEST_String heading;
    heading.LoadMessage(ZEVD_MSG_LIST_HEADING);
    writer.Set(kHeadingStyle, 1, heading);
    writer.Write(kHeadingStyle);

    long indent = 0;
    bool group_has_finding = false;
    while (txn.Select() == ZEDB_K_ROW) {
        if (type.Int() == ZE_K_OBJ_CONTAINER) {
            // Level 0 puts the container's text at column 4, level 1 at column 6. The indent is
            // computed afresh from the level, so nothing added for the previous group's findings
            // carries over.
            indent = level.Int() * 2 + 4;
            writer.Set_column(kHeadingStyle, 1, indent);
            writer.Blank_line();
            writer.Set(kHeadingStyle, 1, text);
            writer.Write(kHeadingStyle);
            group_has_finding = false;
        } else {
            if (!group_has_finding) {
                // Added once per group, at its first finding, so later findings line up with it.
                // Under a level 0 container the bullet stands at column 4 + 4 = 8 and the text at
                // 10. Findings that precede any container start from indent 0 and get their bullet
                // at column 4.
                indent += 4;
                group_has_finding = true;
                writer.Blank_line();
            }
            writer.Set_column(kFindingStyle, 2, indent);
            writer.Set_column(kFindingStyle, 1, indent + 2);
            writer.Set(kFindingStyle, 1, text);
            writer.Write(kFindingStyle);
        }
    }
    txn.CloseStream();
    txn.Commit();
    writer.Blank_line();
    writer.Delete_style(kHeadingStyle);
    writer.Delete_style(kFindingStyle);
}

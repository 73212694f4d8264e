// ZEVD_Validate: one finding or recommendation of an analysis, one row of
// ZE_VALIDATE. The rows of a tuning session form a tree: container entries
// (object type 9001) group the findings that follow them. The GUI loads the
// tree one level at a time (LoadRecommendationList), lets the analyst toggle
// the rejected bit of rejectable entries (UpdateStatus), and the analysis
// report prints the whole list (WriteRecommendationList). Rows are written by
// the audit writer (ZEAU_Audit::StartValidate / EndValidate).
//
// Each statement runs in a transaction object of its own on the repository
// connection (the writes commit, which counts only inside a caller's
// transaction). One thread: the GUI's or the analysis's.
#pragma once

#include <unordered_set>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_msgids.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

// Status bits of a finding (ZE_STATUS of ZE_VALIDATE).
constexpr long ZEVD_K_REJECTED = 0x1;
constexpr long ZEVD_K_WRITTEN = 0x800;
constexpr long ZEVD_K_REJECTABLE = 0x10000;
// Status of a finding as the analysis writes it.
constexpr long ZEVD_K_INITIAL_STATUS = ZEVD_K_WRITTEN;

class ZEVD_Validate : public ZEEL_Element {
public:
    // Status 2048, TuneSession/DetailsStart/DetailsEnd/ObjectId/ObjectType
    // -999, Recommendation and AttributeName "-999", Level and
    // Parent_container 0, no child list, no parent, no handle.
    ZEVD_Validate();
    // Copies every column value, Child_count, Parent and Handle; the copy is
    // unloaded and has no child list of its own yet.
    ZEVD_Validate(const ZEVD_Validate& other);
    // Copies the same fields and Loaded; the target keeps its own children
    // (no two records ever share a child list).
    ZEVD_Validate& operator=(const ZEVD_Validate& other);
    // Deletes the child records and the list.
    ~ZEVD_Validate() override;
    ZEEL_Element* Clone() const override { return new ZEVD_Validate(*this); }

    // ---- Fields (readers; writers store and return the new value).
    long Child_count() const { return m_childCount.Int(); }
    void Child_count(long n) { m_childCount.Set(static_cast<int32_t>(n)); }
    ZEVA_Int* AddrCount() { return &m_childCount; }
    long Loaded() const { return m_loaded; }
    const ZEST_String& Recommendation() const { return m_recommendation; }
    const ZEST_String& Recommendation(const ZEST_String& text) { return m_recommendation.Copy(text); }
    ZEST_String* AddrRecommendation() { return &m_recommendation; }
    unsigned long RecommendationSize() const { return m_recommendation.CharCount(); }
    long Parent_container() const { return m_parentContainer.Int(); }
    long Parent_container(long v) { return Store(m_parentContainer, v); }
    ZEVA_Int* AddrParent_container() { return &m_parentContainer; }
    long Level() const { return m_level.Int(); }
    long Level(long v) { return Store(m_level, v); }
    ZEVA_Int* AddrLevel() { return &m_level; }
    long TuneSession() const { return m_tuneSession.Int(); }
    long TuneSession(long v) { return Store(m_tuneSession, v); }
    ZEVA_Int* AddrTuneSession() { return &m_tuneSession; }
    long DetailsStart() const { return m_detailsStart.Int(); }
    long DetailsStart(long v) { return Store(m_detailsStart, v); }
    ZEVA_Int* AddrDetailsStart() { return &m_detailsStart; }
    long DetailsEnd() const { return m_detailsEnd.Int(); }
    long DetailsEnd(long v) { return Store(m_detailsEnd, v); }
    ZEVA_Int* AddrDetailsEnd() { return &m_detailsEnd; }
    long ObjectId() const { return m_objectId.Int(); }
    long ObjectId(long v) { return Store(m_objectId, v); }
    ZEVA_Int* AddrObjectId() { return &m_objectId; }
    ze_type_t ObjectType() const { return m_objectType.Int(); }
    ze_type_t ObjectType(ze_type_t v) { return Store(m_objectType, v); }
    ZEVA_Int* AddrObjectType() { return &m_objectType; }
    const ZEST_String& AttributeName() const { return m_attributeName; }
    const ZEST_String& AttributeName(const ZEST_String& text) { return m_attributeName.Copy(text); }
    ZEST_String* AddrAttributeName() { return &m_attributeName; }
    long Status() const { return m_status.Int(); }
    long Status(long v) { return Store(m_status, v); }
    ZEVA_Int* AddrStatus() { return &m_status; }
    ZEVD_Validate* Parent() const { return m_parent; }
    void Parent(ZEVD_Validate* parent) { m_parent = parent; }
    // The caller's tree item for this record (opaque to the model).
    void* Handle() const { return m_handle; }
    void* Handle(void* handle) { return m_handle = handle; }

    // ---- Status bits; each writer returns the new status.
    long IsRejectable() const { return (Status() & ZEVD_K_REJECTABLE) != 0; }
    long Status_is_set(long bits) const { return (Status() & bits) != 0; }
    long StatusOr(long bits) { return Status(Status() | bits); }
    long StatusSet(long bits) { return StatusOr(bits); }
    long StatusAnd(long bits) { return Status(Status() & bits); }
    long StatusClear(long bits) { return Status(Status() & ~bits); }

    // ---- The tree.
    // The child list, created empty on the first call; never null.
    ZELI_List* RecommendationList();
    // Replaces the children with the rows whose parent container is this
    // record's ObjectId in its TuneSession, in the order the analysis wrote
    // them; a container entry gets its child count. Loaded becomes 1.
    void LoadRecommendationList();
    // The same for the recommendation page: with progress nonzero, progress
    // message 23051 before the load and 23040 after it (each a cancel
    // point: 7011, the list then as it was before the cancel).
    void LoadRecommendationList(long progress);

    // ---- Rows.
    // Reads the row of target's TuneSession, ObjectId and ObjectType into
    // target (details, recommendation, parent container, attribute, status);
    // no row: target unchanged.
    void SelectById(ZEVD_Validate* target);
    // Writes Status to the row of this session with this ObjectId,
    // DetailsStart and DetailsEnd; no such row: nothing, no error.
    void UpdateStatus();
    // Inserts this record as a new row.
    void Insert();
    // Deletes every finding of TuneSession (none: no error; the kept
    // rejections stay, zevd_rejections.h), and with them the
    // objects those findings proposed: an index the analysis proposed to
    // create (type 408, status 0x8 alone) lives only as long as the finding
    // that names it, so that the index script holds exactly what the
    // current analysis recommends.
    void Delete();
    // Whether the session has a row with this ObjectType / this ObjectId.
    ze_bool_t ExistsForType();
    ze_bool_t ExistsForId();
    // The objects of type whose findings in session were all rejected: the
    // implementation files leave their recommendations out.
    static std::unordered_set<long> RejectedObjects(long session, ze_type_t type);
    // How many findings (containers apart) the session's analysis wrote.
    static long FindingCount(long session);

    // Writes the session's whole list as a report section: heading (message
    // 24000), containers indented by level, findings bulleted (24001).
    void WriteRecommendationList(ZEWR_Report_writer& writer);

private:
    static long Store(ZEVA_Int& field, long v)
    {
        field.Set(static_cast<int32_t>(v));
        return field.Int();
    }
    void ClearRecommendationList();
    long CountChildren(long container);

    ZEVA_Int m_childCount{0};
    long m_loaded = 0;
    ZEST_String m_recommendation{"-999"};
    ZEVA_Int m_parentContainer{0};
    ZEVA_Int m_level{0};
    ZEVA_Int m_tuneSession{-999};
    ZEVA_Int m_detailsStart{-999};
    ZEVA_Int m_detailsEnd{-999};
    ZEVA_Int m_objectId{-999};
    ZEVA_Int m_objectType{-999};
    ZEST_String m_attributeName{"-999"};
    ZEVA_Int m_status{ZEVD_K_INITIAL_STATUS};
    ZELI_List* m_children = nullptr;
    ZEVD_Validate* m_parent = nullptr;
    void* m_handle = nullptr;
};

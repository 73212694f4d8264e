// The Review Recommendations page's logic: the findings and recommendations
// of the open session's last analysis as a tree read one level at a time
// (a container's children on its first expansion, once), the image of each
// entry, the entry selected and whether View Detail applies to it, accept
// and reject, and View Detail's questions.
//
// Accept and reject change four places in one repository transaction: the
// entry's rejected bit (ZE_VALIDATE), the session's rejected-recommendation
// count, what the recommended object's RejectRecom / UndoRejectRecom
// stores, and the session's kept rejection of the proposal, which the next
// analyses apply to the same proposal (zevd_rejections.h). The entry's status and the count in memory change only when the
// transaction committed; after a failure both are as before (so are the
// image and the rows), and a retry starts from there.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zeres_ids.h"
#include "zevd_validate.h"

class ZEDM_Directory;
class ZEUI_Document;

// The tree's images.
enum ZEUI_RecommendationImage : int {
    ZEUI_IMAGE_ACCEPTED = 0,  // rejectable, not rejected
    ZEUI_IMAGE_REJECTED = 1,
    ZEUI_IMAGE_FIXED = 2,  // cannot be rejected
    ZEUI_IMAGE_FOLDER = 3,  // a collapsed container
    ZEUI_IMAGE_FOLDER_OPEN = 4,  // an expanded container
};
// The bitmaps of the images, in image order.
inline constexpr int ZEUI_RECOMMENDATION_BITMAPS[5] = {zeres::bmp::kAccepted, zeres::bmp::kRejected,
                                                       zeres::bmp::kNotRejectable, zeres::bmp::kFolderClosed,
                                                       zeres::bmp::kFolderOpen};

// The image of an entry.
ZEUI_RecommendationImage zeui_recommendation_image(const ZEVD_Validate& entry);
// Whether an entry is a container (collapsed 9001 or expanded 9000).
bool zeui_is_container(const ZEVD_Validate& entry);
// The details of a recommendation: the audit rows of its session in its
// segment range, formatted at 80 columns (error pattern, context 23178;
// after a failure, or without rows, the text is empty).
std::string zeui_recommendation_details(const ZEVD_Validate& entry);

class ZEUI_RecommendationLogic {
public:
    explicit ZEUI_RecommendationLogic(ZEUI_Document& document);
    ~ZEUI_RecommendationLogic();
    ZEUI_RecommendationLogic(const ZEUI_RecommendationLogic&) = delete;
    ZEUI_RecommendationLogic& operator=(const ZEUI_RecommendationLogic&) = delete;

    // Reads the session's top-level entries anew (error pattern, context
    // 23179; after a failure the list holds what was read); nothing is
    // selected afterwards. Clears the document's mark of the page.
    void Fill();
    // Fill when the document marked the page stale. True when it did.
    bool RefreshIfStale();
    // The top-level entries, in the analysis's order.
    std::vector<ZEVD_Validate*> TopLevel();
    // A container expanded or collapsed: its type and image switch; its
    // children are read on its first expansion only. Answers the children
    // read now (empty when none were read).
    std::vector<ZEVD_Validate*> Expand(ZEVD_Validate& container);
    // The entry selected (null: none).
    void Select(ZEVD_Validate* entry);
    ZEVD_Validate* Selected() const { return m_selected; }
    // View Detail applies: a recommendation is selected, or (after Fill)
    // the first entry is one.
    bool HasDetail() const { return m_hasDetail; }
    // Double click on an entry: accepts a rejected recommendation or
    // rejects an accepted one (refused while any process runs, 23020);
    // containers and recommendations that cannot be rejected stay as they
    // are. True when the entry changed.
    bool Toggle(ZEVD_Validate& entry);
    // What the page says when the session has no recommendations (empty
    // while it has some): without a complete analysis 23389; else the last
    // analysis's audit text, which says what it compared (23388 when it
    // wrote none).
    std::string EmptyText();
    // Whether the session changed after the analysis whose recommendations
    // the page shows (a collection or an edit made it invalid), and what the
    // page then says above them (23375; empty otherwise).
    bool FromEarlierAnalysis() const;
    std::string EarlierAnalysisText() const;
    // View Detail's questions for the session: 23120 for an incomplete or
    // invalid analysis, 23121 when recommendations were rejected; false
    // when the user cancelled one. The dialog is the caller's.
    bool ConfirmDetail();

private:
    bool SetRejected(ZEVD_Validate& entry, bool reject);
    void Read(ZEVD_Validate& parent);

    ZEUI_Document& m_document;
    std::unique_ptr<ZEVD_Validate> m_root;
    ZEVD_Validate* m_selected = nullptr;
    bool m_hasDetail = false;
};

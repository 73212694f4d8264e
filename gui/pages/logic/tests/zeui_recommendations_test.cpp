// The Review Recommendations page's logic on a copy of the setting zetune
// ran on: the image table; ROAD_1's findings made rejectable on the copy,
// rejected and accepted back (the model's RejectRecom / UndoRejectRecom of
// the tablespace and the user, the session's count, the status bit); a reject whose commit fails
// (a trigger on the copy) changes nothing anywhere; a container's children
// read once; View Detail's questions and the details' text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zeob_tunesession.h"
#include "zepages_logic_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_process.h"
#include "zeui_recommendations.h"
#include "zeui_startup.h"
#include "zevd_validate.h"

namespace {

class Recommendations : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        // Every finding of the example rules may be rejected here.
        Raw("UPDATE ZE_VALIDATE SET ZE_STATUS = ZE_STATUS | 65536 WHERE ZE_ID = " + std::to_string(m_road));
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
        m_frontend.shown.clear();
    }

    // The findings' status words in order, the session's count and how many
    // rejections it keeps.
    std::string Stored() const
    {
        std::string out;
        for (const std::string& row : Rows("SELECT ZE_STATUS FROM ZE_VALIDATE WHERE ZE_ID = " + std::to_string(m_road) +
                                           " AND ZE_OBJECT_TYPE <> 9002 ORDER BY ZE_DETAILS_START"))
            out += row + " ";
        return out + "count " +
            Rows("SELECT ZE_NUM_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_road))[0] + " kept " +
            Rows("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002 AND ZE_ID = " +
                 std::to_string(m_road))[0];
    }
};

}  // namespace

// The image of an entry: container, fixed, rejected, accepted.
TEST(RecommendationImage, FollowsTheTypeAndTheStatus)
{
    const struct {
        long type;
        long status;
        int image;
    } cases[] = {
        {9001, 0x10000, ZEUI_IMAGE_FOLDER},  {9000, 0x10001, ZEUI_IMAGE_FOLDER_OPEN},
        {200, 0x800, ZEUI_IMAGE_FIXED},      {200, 0x801, ZEUI_IMAGE_FIXED},
        {200, 0x10801, ZEUI_IMAGE_REJECTED}, {408, 0x10800, ZEUI_IMAGE_ACCEPTED},
    };
    for (const auto& c : cases) {
        ZEVD_Validate entry;
        entry.ObjectType(c.type);
        entry.Status(c.status);
        EXPECT_EQ(zeui_recommendation_image(entry), c.image) << c.type << " " << c.status;
    }
}

// Reject two, accept one back: the rows, the count in memory and in the
// repository and the images agree.
TEST_F(Recommendations, RejectTwoAcceptOneBack)
{
    ZEUI_RecommendationLogic page(m_document);
    page.Fill();
    std::vector<ZEVD_Validate*> top = page.TopLevel();
    ASSERT_EQ(top.size(), 5u);
    EXPECT_TRUE(page.HasDetail());
    ASSERT_TRUE(page.Toggle(*top[2]));  // the user HR
    ASSERT_TRUE(page.Toggle(*top[1]));  // the tablespace USERS
    EXPECT_EQ(zeui_recommendation_image(*top[2]), ZEUI_IMAGE_REJECTED);
    EXPECT_EQ(zeui_recommendation_image(*top[0]), ZEUI_IMAGE_ACCEPTED);
    EXPECT_EQ(Stored(), "67584 67585 67585 67584 67584 count 2 kept 2");
    EXPECT_EQ(m_document.Session().RejectedRecommendationCount(), 2);
    ASSERT_TRUE(page.Toggle(*top[2]));
    EXPECT_EQ(zeui_recommendation_image(*top[2]), ZEUI_IMAGE_ACCEPTED);
    EXPECT_EQ(Stored(), "67584 67585 67584 67584 67584 count 1 kept 1");
    EXPECT_EQ(m_document.Session().RejectedRecommendationCount(), 1);
    // A fresh read shows what is stored.
    page.Fill();
    EXPECT_EQ(zeui_recommendation_image(*page.TopLevel()[1]), ZEUI_IMAGE_REJECTED);
    EXPECT_TRUE(m_frontend.shown.empty());
}

// A reject whose commit fails (a trigger refuses the status update): the
// error is shown, and the entry, the count in memory and every stored row
// are as before; Ignore ends it, Retry after the trigger went succeeds once.
TEST_F(Recommendations, AFailedRejectChangesNothing)
{
    ZEUI_RecommendationLogic page(m_document);
    page.Fill();
    ZEVD_Validate& entry = *page.TopLevel()[1];
    const std::string before = Stored();
    Raw("CREATE TRIGGER refuse BEFORE UPDATE OF ZE_STATUS ON ZE_VALIDATE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    m_frontend.Answer({ZEUI_ID_IGNORE});
    EXPECT_FALSE(page.Toggle(entry));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Accepting or rejecting the recommendation did not succeed.");
    EXPECT_EQ(zeui_recommendation_image(entry), ZEUI_IMAGE_ACCEPTED);
    EXPECT_EQ(m_document.Session().RejectedRecommendationCount(), 0);
    EXPECT_EQ(Stored(), before);

    // Retry once the trigger is gone: one reject, counted once.
    m_frontend.shown.clear();
    m_frontend.Answer({ZEUI_ID_RETRY});
    m_frontend.OnShow([&](const FakeFrontend::Shown&) { Raw("DROP TRIGGER refuse"); });
    EXPECT_TRUE(page.Toggle(entry));
    EXPECT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(zeui_recommendation_image(entry), ZEUI_IMAGE_REJECTED);
    EXPECT_EQ(m_document.Session().RejectedRecommendationCount(), 1);
    EXPECT_EQ(Stored(), "67584 67585 67584 67584 67584 count 1 kept 1");
}

// Refused while a process runs (23020); a finding that cannot be rejected
// stays as it is.
TEST_F(Recommendations, RefusedWhileAProcessRunsAndForFixedFindings)
{
    ZEUI_RecommendationLogic page(m_document);
    page.Fill();
    const std::string before = Stored();
    {
        ZEUI_RunningProcess other(ZEUI_PROCESS_COLLECTION);
        EXPECT_FALSE(page.Toggle(*page.TopLevel()[0]));
    }
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Please wait until the collection has ended.");
    Raw("UPDATE ZE_VALIDATE SET ZE_STATUS = 2048 WHERE ZE_ID = " + std::to_string(m_road));
    page.Fill();
    EXPECT_FALSE(page.Toggle(*page.TopLevel()[0]));
    EXPECT_EQ(zeui_recommendation_image(*page.TopLevel()[0]), ZEUI_IMAGE_FIXED);
    EXPECT_EQ(Stored(), "2048 2048 2048 2048 2048 count 0 kept 0");
}

// A container first: View Detail off until a recommendation is selected;
// its children are read on the first expansion only; collapsing switches
// the image back.
TEST_F(Recommendations, ContainersAreReadOnceAndDetailFollowsTheSelection)
{
    const std::string id = std::to_string(m_road);
    Raw("UPDATE ZE_VALIDATE SET ZE_PARENT_CONTAINER = 900, ZE_DETAILS_START = ZE_DETAILS_START + 1 WHERE ZE_ID = " +
        id);
    Raw("INSERT INTO ZE_VALIDATE (ZE_ID, ZE_PARENT_CONTAINER, ZE_LEVEL, ZE_RECOMMENDATION, ZE_DETAILS_START, "
        "ZE_DETAILS_END, ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, ZE_STATUS) VALUES (" +
        id + ", 0, 0, 'Instance tuning', 0, 0, 900, 9001, '-999', 2048)");
    ZEUI_RecommendationLogic page(m_document);
    page.Fill();
    ASSERT_EQ(page.TopLevel().size(), 1u);
    ZEVD_Validate& folder = *page.TopLevel()[0];
    EXPECT_FALSE(page.HasDetail());
    EXPECT_EQ(folder.Child_count(), 5);
    EXPECT_EQ(page.Expand(folder).size(), 5u);
    EXPECT_EQ(zeui_recommendation_image(folder), ZEUI_IMAGE_FOLDER_OPEN);
    // Rows added now are not read: the container was read once.
    Raw("UPDATE ZE_VALIDATE SET ZE_RECOMMENDATION = 'changed' WHERE ZE_PARENT_CONTAINER = 900");
    EXPECT_TRUE(page.Expand(folder).empty());
    EXPECT_EQ(zeui_recommendation_image(folder), ZEUI_IMAGE_FOLDER);
    EXPECT_TRUE(page.Expand(folder).empty());
    ZEVD_Validate* child = static_cast<ZEVD_Validate*>(folder.RecommendationList()->Head()->Element());
    EXPECT_NE(std::string(child->Recommendation().View()), "changed");
    page.Select(child);
    EXPECT_TRUE(page.HasDetail());
    page.Select(&folder);
    EXPECT_FALSE(page.HasDetail());
}

// View Detail's questions: none for a complete analysis without
// rejections; 23120 for an incomplete one, 23121 with rejections; Cancel
// ends it. The details are the recommendation's audit rows.
TEST_F(Recommendations, ViewDetailAsksFirstAndShowsTheAuditRows)
{
    ZEUI_RecommendationLogic page(m_document);
    page.Fill();
    EXPECT_TRUE(page.ConfirmDetail());
    EXPECT_TRUE(m_frontend.shown.empty());
    const std::string details = zeui_recommendation_details(*page.TopLevel()[0]);
    EXPECT_NE(details.find("The instance direct allows 50 open cursors per session"), std::string::npos) << details;
    EXPECT_EQ(details.find("The instance linked"), std::string::npos) << details;

    m_document.Session().Analysis_status(ZEOBTS_INCOMPLETE);
    m_document.Session().RejectedRecommendationCount(1);
    m_frontend.Answer({ZEUI_ID_OK, ZEUI_ID_CANCEL});
    EXPECT_FALSE(page.ConfirmDetail());
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[0].text.rfind("The analysis of this session is incomplete", 0), 0u);
    EXPECT_EQ(m_frontend.shown[1].text,
              "Some recommendations of this session were rejected. Show the details all the same?");

    // No audit rows in the range: an empty text.
    ZEVD_Validate none(*page.TopLevel()[0]);
    none.DetailsStart(1000);
    none.DetailsEnd(1001);
    EXPECT_EQ(zeui_recommendation_details(none), "");
}

// The message dialog's decisions: the style word's icon, buttons and
// details, the recoverable error's style, the details built from the
// pending messages and the start log, and texts of missing messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "zeshell_fake_frontend.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_workbench.h"

namespace {

using Icon = ZEUI_MessageStyle::Icon;

struct StyleCase {
    uint32_t word;
    Icon icon;
    std::vector<long> buttons;  // ids in place order
    std::vector<long> captions;
    bool pending;
    bool startLog;
};

TEST(MessageStyle, WordsGiveIconButtonsAndDetails)
{
    const StyleCase cases[] = {
        {0x10000101, Icon::Information, {1}, {23006}, false, false},
        {0x20c, Icon::Question, {6, 7}, {23000, 23001}, true, false},
        {0x90, Icon::Information, {3, 5024}, {23002, 23005}, true, false},
        {0x470, Icon::Exclamation, {3, 4, 5}, {23002, 23003, 23004}, true, false},
        {0x810, Icon::Stop, {3}, {23002}, true, false},
        {0x20000810, Icon::Stop, {3}, {23002}, true, true},
        // no button bit: OK; no icon bit: information
        {0x0, Icon::Information, {1}, {23006}, true, false},
        // more than three bits: the first three in the fixed order, Cancel last
        {0xFF, Icon::Information, {1, 6, 7}, {23006, 23000, 23001}, true, false},
        {0x82, Icon::Information, {5024, 2}, {23005, 23007}, true, false},
        // first matching icon: question, information, stop, exclamation
        {0xF01, Icon::Question, {1}, {23006}, true, false},
        {0xD01, Icon::Information, {1}, {23006}, true, false},
        {0xC01, Icon::Stop, {1}, {23006}, true, false},
    };
    for (const StyleCase& c : cases) {
        const ZEUI_MessageStyle style(c.word);
        EXPECT_EQ(style.IconKind(), c.icon) << std::hex << c.word;
        std::vector<long> ids, captions;
        std::vector<int> places;
        for (const ZEUI_MessageButton& b : style.Buttons()) {
            ids.push_back(b.id);
            captions.push_back(b.caption);
            places.push_back(b.place);
        }
        EXPECT_EQ(ids, c.buttons) << std::hex << c.word;
        EXPECT_EQ(captions, c.captions) << std::hex << c.word;
        const std::vector<int> expected_places(ZEUI_MESSAGE_PLACES, ZEUI_MESSAGE_PLACES + ids.size());
        EXPECT_EQ(places, expected_places) << std::hex << c.word;
        EXPECT_EQ(style.TakesPendingMessages(), c.pending) << std::hex << c.word;
        EXPECT_EQ(style.AppendsStartLog(), c.startLog) << std::hex << c.word;
    }
}

TEST(MessageStyle, RecoverableErrorsGetTheirIcon)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x10, 0x810},  {0x70, 0x470},  {0x90, 0x490},
        {0x30, 0x430},  {0x50, 0x450},  {0x80, 0x80},  // no Abort: the information icon stays
        {0x180, 0x180}, {0x490, 0x490}, {0x210, 0x210},
    };
    for (const auto& [set, style] : cases)
        EXPECT_EQ(ZEUI_MessageStyle::Recoverable(set), style) << std::hex << set;
}

class MessageDetails : public ::testing::Test {
protected:
    void SetUp() override { ZEMM_Message::Purge(); }
    void TearDown() override { ZEMM_Message::Purge(); }
    FakeFrontend m_frontend;
};

// The pending messages go into the details once (then they are purged);
// the no-details style leaves them pending for the next message.
TEST_F(MessageDetails, PendingMessagesAreShownOnceUnlessTheStyleKeepsThem)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(7029);
    m->AddArg("/nowhere/zeps.krl");
    m->Signal();
    zeui_message(ZEUI_MSG_NO_SESSIONS, 0x10000101);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].details, "");
    EXPECT_EQ(ZEMM_Message::Count(), 1);

    zeui_message(ZEUI_MSG_FAILED, 0x810, "Loading the sample");
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[1].text, "Loading the sample did not succeed.");
    const std::string& details = m_frontend.shown[1].details;
    EXPECT_NE(details.find("ZE-07029"), std::string::npos) << details;
    EXPECT_NE(details.find("/nowhere/zeps.krl"), std::string::npos) << details;
    EXPECT_EQ(details.find('\r'), std::string::npos) << details;
    EXPECT_EQ(ZEMM_Message::Count(), 0);

    zeui_message(ZEUI_MSG_FAILED, 0x810, "again");
    EXPECT_EQ(m_frontend.shown[2].details, "");
}

// Reading the pending messages writes "Collecting messages..." into the
// status bar; once they are read the bar shows what it showed before.
TEST_F(MessageDetails, TheStatusBarKeepsItsTextOnceTheMessagesAreRead)
{
    m_frontend.statusBar = true;
    zeut_set_wip(ZEUI_StatusTextCallback);
    ZEMM_Services services;
    services.progress = [](long id) { zeut_wip_message(id); };
    ZEMM_Message::SetServices(services);
    ZEUI_StatusTextCallback(ZEST_String("Reading the session"));
    ZEMM_Message::InitSignal(7029);
    std::string during;
    m_frontend.OnShow([&](const FakeFrontend::Shown&) { during = m_frontend.status; });
    zeui_message(ZEUI_MSG_FAILED, 0x810, "Loading the sample");
    zeut_set_wip(nullptr);
    EXPECT_EQ(during, "Reading the session");
    EXPECT_EQ(m_frontend.status, "Reading the session");
}

// The start log is the workbench's own file, appended to the details whole
// when it is small and by its last 64 KiB (from a line's start) when not.
TEST_F(MessageDetails, TheStartLogIsAppendedAndItsTailCapped)
{
    ZeScratchDir dir;
    const std::string log = dir.Write("zestart.log", "first line\nsecond line\n");
    // Not recorded as the workbench's log: nothing is appended.
    zeui_message(ZEUI_MSG_FAILED, 0x20000810, "Starting");
    EXPECT_EQ(m_frontend.shown.back().details, "");

    ZEUI_MessageBox(zeui_message_text(ZEUI_MSG_FAILED, "Starting"), 0x20000810, log);
    EXPECT_EQ(m_frontend.shown.back().details, "first line\nsecond line\n");

    std::string big;
    for (int i = 0; big.size() < 3 * ZEUI_START_LOG_TAIL; ++i)
        big += "line " + std::to_string(i) + " of the start log\n";
    dir.Write("zestart.log", big);
    const std::string tail = zeui_start_log_tail(log);
    EXPECT_LE(tail.size(), ZEUI_START_LOG_TAIL);
    EXPECT_GT(tail.size(), ZEUI_START_LOG_TAIL - 40);
    EXPECT_EQ(tail.rfind("line ", 0), 0u) << tail.substr(0, 40);
    EXPECT_EQ(big.substr(big.size() - tail.size()), tail);

    EXPECT_EQ(zeui_start_log_tail(dir.Path("missing.log")), "");
}

TEST_F(MessageDetails, AMessageWithoutTextSaysSo)
{
    zeui_message(23998, 0x1);
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Message 23998 has no text.");
    EXPECT_EQ(zeui_message(ZEUI_MSG_NO_SESSIONS, 0x10000101), ZEUI_ID_OK);
    m_frontend.Answer({ZEUI_ID_CANCEL});
    EXPECT_EQ(zeui_message(ZEUI_MSG_CLOSE_SAMPLE, 0x20c), ZEUI_ID_CANCEL);
}

}  // namespace

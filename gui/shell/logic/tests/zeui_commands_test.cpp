// The main window's enabling rules as a table over what the window shows:
// no session; a session on the Collect tab; the navigator with a folder of
// instances, an object with every predicate, an object with none; the
// Review Recommendations tab with and without an entry; a process running.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "zeres_ids.h"
#include "zeui_commands.h"

namespace {

namespace cmd = zeres::cmd;

ZEUI_CommandContext NoSession()
{
    return {};
}

ZEUI_CommandContext Session(int tab)
{
    ZEUI_CommandContext c;
    c.session = true;
    c.sheet = true;
    c.activeTab = tab;
    return c;
}

ZEUI_CommandContext Folder(long id, bool creatable)
{
    ZEUI_CommandContext c = Session(1);
    c.nodeSelected = true;
    c.folder = true;
    c.folderId = id;
    c.creatable = creatable;
    return c;
}

ZEUI_CommandContext Object(bool all)
{
    ZEUI_CommandContext c = Session(1);
    c.nodeSelected = true;
    c.modifiable = c.deletable = c.validatable = c.exportable = all;
    return c;
}

TEST(CommandTable, EnablingRulesFollowTheWindowsState)
{
    ZEUI_CommandContext running = Session(0);
    running.processRunning = true;
    ZEUI_CommandContext recommendation = Session(3);
    recommendation.recommendationSelected = true;
    // Predicates of an object, but the Collect tab active: nothing.
    ZEUI_CommandContext wrongTab = Object(true);
    wrongTab.activeTab = 0;

    const std::map<std::string, ZEUI_CommandContext> states = {
        {"none", NoSession()},         {"collect", Session(0)},      {"instances", Folder(200, true)},
        {"fixed", Folder(100, false)}, {"object", Object(true)},     {"bare", Object(false)},
        {"review", recommendation},    {"review-empty", Session(3)}, {"running", running},
        {"wrong-tab", wrongTab},
    };
    // The states, in the order above, where each command is enabled.
    const std::map<int, std::string> enabled = {
        {cmd::kFileOpen, "none collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kFileNew, "none collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kAppExit, "none collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kAppAbout, "none collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kFileClose, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kDeleteSession, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kSessionProperties, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kSessionDataReport, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kAnalysisReport, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kExportEnvironment, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kExportWorkload, "collect instances fixed object bare review review-empty running wrong-tab"},
        {cmd::kAddObject, "instances"},
        {cmd::kModifyObject, "object"},
        {cmd::kDeleteObject, "object"},
        {cmd::kValidateObject, "object"},
        {cmd::kExportObject, "object"},
        {cmd::kViewDetail, "review"},
        {cmd::kCancelProcess, "running"},
    };
    const char* order[] = {"none", "collect", "instances",    "fixed",   "object",
                           "bare", "review",  "review-empty", "running", "wrong-tab"};
    for (const auto& [command, expected] : enabled) {
        std::string got;
        for (const char* state : order) {
            if (zeui_command_enabled(command, states.at(state)))
                got += std::string(got.empty() ? "" : " ") + state;
        }
        EXPECT_EQ(got, expected) << command;
    }
    // A command the table does not hold is never enabled.
    EXPECT_FALSE(zeui_command_enabled(cmd::kEditCopy, Session(1)));
}

}  // namespace

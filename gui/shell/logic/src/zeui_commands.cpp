// The main window's command table (see zeui_commands.h).
#include "zeui_commands.h"

#include <iterator>

#include "zeres_ids.h"

namespace {

using zeres::cmd::kAddObject;
using zeres::cmd::kAnalysisReport;
using zeres::cmd::kAppAbout;
using zeres::cmd::kAppExit;
using zeres::cmd::kCancelProcess;
using zeres::cmd::kContextHelp;
using zeres::cmd::kDefaultRules;
using zeres::cmd::kDeleteObject;
using zeres::cmd::kDeleteSession;
using zeres::cmd::kExportEnvironment;
using zeres::cmd::kExportObject;
using zeres::cmd::kExportWorkload;
using zeres::cmd::kFileClose;
using zeres::cmd::kFileNew;
using zeres::cmd::kFileOpen;
using zeres::cmd::kHelp;
using zeres::cmd::kHelpIndex;
using zeres::cmd::kHelpUsing;
using zeres::cmd::kLoadSample;
using zeres::cmd::kModifyObject;
using zeres::cmd::kSessionDataReport;
using zeres::cmd::kSessionProperties;
using zeres::cmd::kValidateObject;
using zeres::cmd::kViewDetail;
using zeres::cmd::kViewStatusBar;
using zeres::cmd::kViewToolbar;

// Every command that starts a long action or writes to the repository is
// guarded, whatever process runs (a nested command must not close, delete
// or write under a running one). Modify and Properties only give a notice
// when they start and refuse when their changes are to be stored.
constexpr ZEUI_CommandRow kRows[] = {
    {kFileOpen, ZEUI_Rule::Always, true},
    {kFileNew, ZEUI_Rule::Always, true},
    {kFileClose, ZEUI_Rule::Session, true},
    {kDeleteSession, ZEUI_Rule::Session, true},
    {kSessionProperties, ZEUI_Rule::Session, false},
    {kAppExit, ZEUI_Rule::Always, true},
    {kAddObject, ZEUI_Rule::AddToFolder, true},
    {kModifyObject, ZEUI_Rule::ModifyObject, false},
    {kDeleteObject, ZEUI_Rule::DeleteObject, true},
    {kValidateObject, ZEUI_Rule::ValidateObject, true},
    {kExportObject, ZEUI_Rule::ExportObject, true},
    {kExportEnvironment, ZEUI_Rule::Session, true},
    {kExportWorkload, ZEUI_Rule::Session, true},
    {kDefaultRules, ZEUI_Rule::Always, true},
    {kSessionDataReport, ZEUI_Rule::Session, true},
    {kAnalysisReport, ZEUI_Rule::Session, true},
    {kViewToolbar, ZEUI_Rule::Always, false},
    {kViewStatusBar, ZEUI_Rule::Always, false},
    {kCancelProcess, ZEUI_Rule::ProcessRunning, false},
    {kHelpIndex, ZEUI_Rule::Always, false},
    {kHelpUsing, ZEUI_Rule::Always, false},
    {kContextHelp, ZEUI_Rule::Always, false},
    {kHelp, ZEUI_Rule::Always, false},
    {kLoadSample, ZEUI_Rule::Always, true},
    {kAppAbout, ZEUI_Rule::Always, false},
    {kViewDetail, ZEUI_Rule::ViewDetail, false},
};

// One row per command: a second row of an id would never be reached.
constexpr bool UniqueIds()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        for (std::size_t j = i + 1; j < std::size(kRows); ++j) {
            if (kRows[i].id == kRows[j].id)
                return false;
        }
    }
    return true;
}
static_assert(UniqueIds(), "a command id has two rows");

constexpr int kNavigatorTab = 1;
constexpr int kRecommendationTab = 3;

// Tab 1 with an object (not a folder) selected.
bool OnObject(const ZEUI_CommandContext& c)
{
    return c.sheet && c.activeTab == kNavigatorTab && c.nodeSelected && !c.folder;
}

}  // namespace

const ZEUI_CommandRow* zeui_command_row(int id)
{
    for (const ZEUI_CommandRow& row : kRows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const ZEUI_CommandRow* zeui_command_rows(std::size_t* count)
{
    *count = std::size(kRows);
    return kRows;
}

bool zeui_rule_holds(ZEUI_Rule rule, const ZEUI_CommandContext& c)
{
    switch (rule) {
    case ZEUI_Rule::Always: return true;
    case ZEUI_Rule::Session: return c.session;
    case ZEUI_Rule::ProcessRunning: return c.processRunning;
    case ZEUI_Rule::AddToFolder:
        return c.sheet && c.activeTab == kNavigatorTab && c.nodeSelected && c.folder && c.creatable;
    case ZEUI_Rule::ModifyObject: return OnObject(c) && c.modifiable;
    case ZEUI_Rule::DeleteObject: return OnObject(c) && c.deletable;
    case ZEUI_Rule::ValidateObject: return OnObject(c) && c.validatable;
    case ZEUI_Rule::ExportObject: return OnObject(c) && c.exportable;
    case ZEUI_Rule::ViewDetail: return c.sheet && c.activeTab == kRecommendationTab && c.recommendationSelected;
    }
    return false;
}

bool zeui_command_enabled(int id, const ZEUI_CommandContext& context)
{
    const ZEUI_CommandRow* row = zeui_command_row(id);
    return row != nullptr && zeui_rule_holds(row->rule, context);
}

// The ids of the GUI's resources (the library libzeres<lang>.so, prefix
// ":/zeres"), by kind and named by their use. The numbers are part of the
// design: code, resource files and every language's copy use the same ones.
// Each group says who looks the resources up.
#pragma once

#include "zeva_basetype.h"

namespace zeres {

// Dialog templates (Catalogue::build, Dialog, Page).
namespace dlg {
// Application shell and navigator.
inline constexpr int kAbout = 100;  // About box (application start-up)
inline constexpr int kRepositoryLogon = 150;  // Connect Repository (start-up)
inline constexpr int kViewForm = 169;  // the view's form, hosting the main tab sheet
inline constexpr int kNavigatorPage = 187;  // View/Edit tab, the navigator
inline constexpr int kAttributesPage = 274;  // Attributes page of the object edit sheet
inline constexpr int kMessage = 288;  // the message dialog
inline constexpr int kWorkInProgress = 305;  // work-in-progress window
inline constexpr int kExportFile = 5028;  // export save-file dialog
inline constexpr int kReportFile = 5029;  // report save-file dialog
// Workflow pages and their sheets.
inline constexpr int kRecommendationDetail = 145;  // Recommendation Detail dialog
inline constexpr int kCollectPage = 161;  // Collect tab
inline constexpr int kImplementPage = 164;  // Implement tab
inline constexpr int kAnalyzePage = 166;  // Analyze tab
inline constexpr int kOpenSession = 170;  // Open Tuning Session dialog
inline constexpr int kRecommendationPage = 172;  // Review Recommendations tab
inline constexpr int kSessionIdentPage = 190;  // Session page of the tuning-session sheet
inline constexpr int kScopePage = 191;  // Scope page of the tuning-session sheet
inline constexpr int kSessionDatabasePage = 192;  // Database page of the tuning-session sheet
inline constexpr int kDefaultRulesPage = 242;  // rule list page of the Default Rules sheet
inline constexpr int kCollectDatabasePage = 280;  // Setup Collection: Database
inline constexpr int kCollectInstancePage = 281;  // Setup Collection: Instance
inline constexpr int kCollectSchemaPage = 282;  // Setup Collection: Schema
inline constexpr int kCollectWorkloadPage = 283;  // Setup Collection: Workload
inline constexpr int kCollectEnvironmentPage = 284;  // Setup Collection: Environment
inline constexpr int kObjectRulesPage = 285;  // Rules page of the object edit sheet
inline constexpr int kNoSessionPage = 286;  // shown while no session is open
inline constexpr int kSessionRulesPage = 299;  // rules page of the tuning-session sheet
}  // namespace dlg

// Controls, per template (ids are per window; shared roles share ids).
namespace ctl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 9;
// 100 About
inline constexpr int kAboutTitle = 1238;
// 150 Connect Repository
inline constexpr int kLogonUser = 1088;
inline constexpr int kLogonPassword = 1089;
inline constexpr int kLogonService = 1090;
// 187 navigator, 274 attributes
inline constexpr int kNavigatorTree = 1047;
inline constexpr int kAttributeList = 1087;
// 288 message dialog
inline constexpr int kMessageButton1 = 1006;
inline constexpr int kMessageButton2 = 1007;
inline constexpr int kMessageButton3 = 1009;
inline constexpr int kMessageDetails = 1001;
inline constexpr int kMessageText = 1211;
inline constexpr int kMessageIcon = 1210;
// 305 work in progress
inline constexpr int kProgressText = 1069;
inline constexpr int kProgressIcon = 1250;
// 5028 and 5029: the file chooser's standard parts (the layer's ids) and
// the additions
inline constexpr int kFileNameLabel = 1090;
inline constexpr int kFileName = 1152;
inline constexpr int kFileList = 1120;
inline constexpr int kCurrentFolder = 1088;
inline constexpr int kFolders = 1121;
inline constexpr int kFileTypesLabel = 1089;
inline constexpr int kFileTypes = 1136;
inline constexpr int kFileHelp = 1038;
inline constexpr int kExportKwf = 5022;
inline constexpr int kExportSql = 5021;
inline constexpr int kExportRules = 5026;
inline constexpr int kReportDatabase = 5012;
inline constexpr int kReportInstance = 5013;
inline constexpr int kReportSchema = 5014;
inline constexpr int kReportTablespace = 5015;
inline constexpr int kReportDatabaseUsers = 5016;
inline constexpr int kReportEnvironment = 5017;
inline constexpr int kReportRules = 5019;
inline constexpr int kReportPublicSynonyms = 1236;
inline constexpr int kReportWorkload = 1237;
// 145 Recommendation Detail
inline constexpr int kDetailLabel = 1076;
inline constexpr int kDetailText = 1077;
// 161 Collect
inline constexpr int kSetupCollection = 1013;
inline constexpr int kCollectDatabase = 1093;
inline constexpr int kCollectInstance = 1091;
inline constexpr int kCollectSchema = 1095;
inline constexpr int kCollectEnvironment = 1096;
inline constexpr int kCollectWorkload = 1097;
inline constexpr int kSchemaDate = 1042;
inline constexpr int kInstanceDate = 1044;
inline constexpr int kEnvironmentDate = 1043;
inline constexpr int kWorkloadDate = 1046;
inline constexpr int kDatabaseDate = 1047;
// 164 Implement
inline constexpr int kGenerateFiles = 1203;
inline constexpr int kImplementFiles = 1087;
// 166 Analyze
inline constexpr int kPerformAnalysis = 1148;
inline constexpr int kViewControlParameters = 1149;
inline constexpr int kAnalysisText = 1001;
inline constexpr int kAnalysisDate = 1147;
// 170 Open Tuning Session
inline constexpr int kSessionList = 1049;
inline constexpr int kChosenSession = 1001;
// 172 Review Recommendations
inline constexpr int kViewDetail = 1059;
inline constexpr int kRecommendationTree = 1048;
inline constexpr int kRecommendationView = 1120;
// 190 Session
inline constexpr int kSessionName = 1098;
inline constexpr int kSessionDescription = 1099;
// 191 Scope
inline constexpr int kScopeSga = 1102;
inline constexpr int kScopeIo = 1104;
inline constexpr int kScopeParallelQuery = 1103;
inline constexpr int kScopeSort = 1105;
inline constexpr int kScopeInstanceAll = 1114;
inline constexpr int kScopeInstanceNone = 1115;
inline constexpr int kScopeSqlTuning = 1072;
inline constexpr int kScopeAccessMethods = 1106;
inline constexpr int kScopeApplicationAll = 1122;
inline constexpr int kScopeApplicationNone = 1123;
inline constexpr int kScopeSizing = 1107;
inline constexpr int kScopePlacement = 1108;
inline constexpr int kScopeStructureAll = 1120;
inline constexpr int kScopeStructureNone = 1121;
inline constexpr int kScopeInstanceGroup = 1116;
inline constexpr int kScopeApplicationGroup = 1117;
inline constexpr int kScopeStructureGroup = 1118;
// 192 Database (tuning-session sheet)
inline constexpr int kDbUser = 1063;
inline constexpr int kDbPassword = 1064;
inline constexpr int kDbService = 1109;
inline constexpr int kDbName = 1206;
inline constexpr int kDbLinks = 1110;
inline constexpr int kDbConnect = 1009;
inline constexpr int kDbLink = 1010;
inline constexpr int kDbUserLabel = 1134;
inline constexpr int kDbPasswordLabel = 1135;
inline constexpr int kDbServiceLabel = 1136;
inline constexpr int kDbNameLabel = 1205;
// 242, 285, 299 rule lists; 285's category tabs
inline constexpr int kRuleList = 1144;
inline constexpr int kRuleCategories = 1219;
// 280-284 Setup Collection pages (shared roles)
inline constexpr int kSourceInstance = 1166;
inline constexpr int kInstanceCombo = 1113;
inline constexpr int kSourceFiles = 1171;
inline constexpr int kKwfFile = 1172;
inline constexpr int kSelectKwfFile = 1167;
inline constexpr int kSqlFile = 1183;
inline constexpr int kSelectSqlFile = 1189;
inline constexpr int kStatusMessage = 1191;
inline constexpr int kKwfFileLabel = 1196;
inline constexpr int kSqlFileLabel = 1197;
inline constexpr int kDoNotCollectLabel = 1187;
inline constexpr int kCollectLabel = 1188;
inline constexpr int kMoveToCollect = 1112;
inline constexpr int kMoveToDoNotCollect = 1130;
inline constexpr int kOverwrite = 1170;
// 280 Database
inline constexpr int kNameVersion = 1198;
inline constexpr int kDatabaseUsers = 1169;
inline constexpr int kTablespaces = 1168;
inline constexpr int kPublicSynonyms = 1199;
// 281 Instance
inline constexpr int kInstancesNotCollected = 1185;
inline constexpr int kInstancesCollected = 1186;
inline constexpr int kInstanceStatistics = 1180;
inline constexpr int kInstanceParameters = 1179;
inline constexpr int kDuration = 1163;
inline constexpr int kSampleFrequency = 1164;
inline constexpr int kDurationLabel = 1195;
inline constexpr int kSampleFrequencyLabel = 1194;
inline constexpr int kInstanceStatus = 1220;
// 282 Schema
inline constexpr int kGetSchemas = 1181;
inline constexpr int kSourceSchemaFiles = 1182;
inline constexpr int kSchemaNameEdit = 1184;
inline constexpr int kSchemaNameLabel = 1204;
inline constexpr int kDoNotCollectTree = 1226;
inline constexpr int kCollectTree = 1227;
inline constexpr int kOverwriteGroup = 1232;
inline constexpr int kOverwriteLabel = 1231;
inline constexpr int kScanGroup = 1233;
inline constexpr int kStatistics = 1214;
inline constexpr int kTunivarScan = 1224;
inline constexpr int kSqlAnalyze = 1223;
inline constexpr int kFullScan = 1010;
inline constexpr int kEstimated = 1011;
inline constexpr int kRowLimit = 1209;
inline constexpr int kScanColumns = 1222;
inline constexpr int kRowChaining = 1229;
inline constexpr int kSchemaDefinitions = 1225;
inline constexpr int kOverwriteTable = 1230;
inline constexpr int kOverwriteSchema = 1170;
inline constexpr int kOverwriteNone = 1246;
// 283 Workload
inline constexpr int kTrace = 1184;
inline constexpr int kTraceUser = 1063;
inline constexpr int kTracePassword = 1064;
inline constexpr int kTraceService = 1218;
inline constexpr int kSqlCache = 1022;
inline constexpr int kAppend = 1009;
inline constexpr int kSaveInvalidRequests = 1213;
inline constexpr int kCollapse = 1160;
inline constexpr int kTraceStatistics = 1214;
inline constexpr int kTraceUserLabel = 1123;
inline constexpr int kTracePasswordLabel = 1124;
inline constexpr int kTraceServiceLabel = 1192;
// 284 Environment
inline constexpr int kUserInput = 1173;
inline constexpr int kDeviceData = 1023;
inline constexpr int kSystemData = 1009;
// 286 no session
inline constexpr int kNoSessionKeeper = 1006;
inline constexpr int kPictureButton = 1256;
inline constexpr int kProductVersion = 1240;
// Controls the windows add to their templates: the ready and not-ready
// indicators of the Setup Collection pages (bitmaps kComplete and
// kIncomplete), the rule-type box of the user-rule sheets.
inline constexpr int kReadyIcon = 5009;
inline constexpr int kNotReadyIcon = 5010;
inline constexpr int kRuleType = 5003;
}  // namespace ctl

// Menus (Catalogue::menu, fillMenuBar). 128: the main frame; 296 and 309:
// context menus of the navigator and the Review Recommendations page (the
// first pop-up is shown). 5 (embedded) and 4 (in-place) are carried for
// object embedding, which this platform does not have: unused.
namespace menu {
inline constexpr int kMain = 128;
inline constexpr int kEmbedded = 5;
inline constexpr int kInPlace = 4;
inline constexpr int kNavigatorPopup = 296;
inline constexpr int kRecommendationPopup = 309;
}  // namespace menu

// Accelerator tables (Catalogue::shortcuts): the main frame's.
namespace accel {
inline constexpr int kMain = 128;
}

// Command ids of the menus, toolbars and accelerators; a command's prompt
// (status text "\n" tooltip) is the string of the same id.
namespace cmd {
inline constexpr int kLoadSample = 5027;
inline constexpr int kAnalysisReport = 32771;
inline constexpr int kSessionProperties = 32788;
inline constexpr int kAddObject = 32789;
inline constexpr int kDeleteObject = 32790;
inline constexpr int kModifyObject = 32791;
inline constexpr int kExportObject = 32793;
inline constexpr int kValidateObject = 32794;
inline constexpr int kDefaultRules = 32797;
inline constexpr int kDeleteSession = 32798;
inline constexpr int kSessionDataReport = 32799;
inline constexpr int kExportEnvironment = 32803;
inline constexpr int kExportWorkload = 32807;
inline constexpr int kCancelProcess = 32818;
inline constexpr int kViewDetail = 32831;
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePrint = 57607;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpUsing = 57668;
inline constexpr int kContextHelp = 57669;
inline constexpr int kHelp = 57670;
inline constexpr int kNextPane = 57680;
inline constexpr int kPreviousPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kExpandAll = 61448;  // the view's; prompt string only
inline constexpr int kCollapseAll = 61449;
}  // namespace cmd

// Strings other than command prompts (Catalogue::string).
namespace str {
// Seven fields split at "\n": window title, document name, new-file name,
// filter name, filter extension, type id, type name (start-up, main frame).
inline constexpr int kDocumentTemplate = 128;
inline constexpr int kAppTitle = 57344;
inline constexpr int kIdlePrompt = 57345;  // status bar when idle
inline constexpr int kContextHelpPrompt = 57346;  // status bar in context-help mode
inline constexpr int kOleInitFailed = 100;
inline constexpr int kIndicatorExt = 59136;
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScroll = 59139;
inline constexpr int kIndicatorOverwrite = 59140;
inline constexpr int kIndicatorRecord = 59141;
inline constexpr int kSystemSize = 61184;
inline constexpr int kSystemMove = 61185;
inline constexpr int kSystemMinimize = 61186;
inline constexpr int kSystemMaximize = 61187;
inline constexpr int kSystemNextWindow = 61188;
inline constexpr int kSystemPreviousWindow = 61189;
inline constexpr int kSystemClose = 61190;
inline constexpr int kSystemRestore = 61202;
inline constexpr int kSystemTaskList = 61203;
inline constexpr int kBackgroundProcess = 61457;  // the status bar's process pane
}  // namespace str

// Bitmaps (Catalogue::pixmap, strip, imageList).
namespace bmp {
inline constexpr int kMainToolbar = 128;  // 15 images: New, Open, About, context Help, Cancel Process, ...
inline constexpr int kInPlaceToolbar = 4;  // 3 images (unused)
inline constexpr int kAccepted = 302;  // Review Recommendations tree
inline constexpr int kRejected = 303;
inline constexpr int kNotRejectable = 304;
inline constexpr int kFolderClosed = 213;  // navigator and recommendations tree
inline constexpr int kFolderOpen = 214;
inline constexpr int kTreeSchema = 217;  // the schema trees of the Schema page
inline constexpr int kTreeTable = 218;
inline constexpr int kTreeView = 222;
inline constexpr int kRule = 270;  // rule lists (10 x 13)
inline constexpr int kRuleMask = 271;  // rule lists' first image, all mask (black)
inline constexpr int kComplete = 282;  // Setup Collection pages' status (30 x 30)
inline constexpr int kIncomplete = 283;
inline constexpr int kNoType = 276;  // a navigator node without a type
}  // namespace bmp

// Icons (Catalogue::icon): the application's, shown by the About box.
namespace icon {
inline constexpr int kApplication = 128;
}

// The navigator's image map: one row per (object type, mark), in image-list
// order (a row's index is its image). Marks: 0 plain, 0x8000 owns user
// rules, 0x1 invalid. Folders are types 9001 (closed) and 9000 (open); a
// node without a type (its type missing) has the last row.
struct TreeImage {
    long type;
    long mark;
    int bitmap;
};

inline constexpr long kMarkPlain = 0;
inline constexpr long kMarkRules = 0x8000;
inline constexpr long kMarkInvalid = 0x1;

// clang-format off
inline constexpr TreeImage kNavigatorImages[] = {
    {9001, 0, 213}, {9000, 0, 214},
    {100, 0, 215}, {100, 0x8000, 249}, {100, 0x1, 31012},
    {200, 0, 216}, {200, 0x8000, 255}, {200, 0x1, 31018},
    {300, 0, 237}, {300, 0x8000, 257}, {300, 0x1, 31021},
    {301, 0, 237}, {301, 0x8000, 257}, {301, 0x1, 31021},
    {302, 0, 237}, {302, 0x8000, 257}, {302, 0x1, 31021},
    {303, 0, 237}, {303, 0x8000, 257}, {303, 0x1, 31021},
    {304, 0, 237}, {304, 0x8000, 257}, {304, 0x1, 31021},
    {305, 0, 237}, {305, 0x8000, 257}, {305, 0x1, 31021},
    {320, 0, 237}, {320, 0x8000, 257}, {320, 0x1, 31021},
    {399, 0, 31005}, {399, 0x8000, 31006}, {399, 0x1, 31019},
    {400, 0, 217}, {400, 0x8000, 260}, {400, 0x1, 31023},
    {401, 0, 218}, {401, 0x8000, 264}, {401, 0x1, 31032},
    {402, 0, 220}, {402, 0x8000, 247}, {402, 0x1, 31010},
    {403, 0, 221}, {403, 0x8000, 248}, {403, 0x1, 31011},
    {405, 0, 223}, {405, 0x8000, 266}, {405, 0x1, 31029},
    {407, 0, 222}, {407, 0x8000, 259}, {407, 0x1, 31030},
    {408, 0, 219}, {408, 0x8000, 254}, {408, 0x1, 31017},
    {413, 0, 239}, {413, 0x8000, 246}, {413, 0x1, 31009},
    {500, 0, 225}, {500, 0x8000, 265}, {500, 0x1, 31027},
    {501, 0, 277}, {501, 0x8000, 31036}, {501, 0x1, 31037},
    {503, 0, 226}, {503, 0x8000, 250}, {503, 0x1, 31013},
    {504, 0, 238}, {504, 0x8000, 261}, {504, 0x1, 31024},
    {505, 0, 238}, {505, 0x8000, 261}, {505, 0x1, 31024},
    {506, 0, 224}, {506, 0x8000, 251}, {506, 0x1, 31014},
    {507, 0, 31033}, {507, 0x8000, 31034}, {507, 0x1, 31035},
    {600, 0, 229}, {600, 0x8000, 253}, {600, 0x1, 31016},
    {601, 0, 227}, {601, 0x8000, 262}, {601, 0x1, 31025},
    {602, 0, 228}, {602, 0x8000, 252}, {602, 0x1, 31015},
    {603, 0, 230}, {603, 0x8000, 256}, {603, 0x1, 31020},
    {604, 0, 224}, {604, 0x8000, 251}, {604, 0x1, 31014},
    {700, 0, 231}, {700, 0x8000, 268}, {700, 0x1, 31031},
    {701, 0, 236}, {701, 0x8000, 244}, {701, 0x1, 31007},
    {702, 0, 232}, {702, 0x8000, 245}, {702, 0x1, 31008},
    {703, 0, 233}, {703, 0x8000, 267}, {703, 0x1, 31028},
    {704, 0, 234}, {704, 0x8000, 258}, {704, 0x1, 31022},
    {ZEVA_MISSING, 0, 276},
};
// clang-format on

inline constexpr int kNavigatorImageCount = static_cast<int>(sizeof kNavigatorImages / sizeof kNavigatorImages[0]);
static_assert(kNavigatorImageCount == 108, "the navigator's image list has 108 images");

}  // namespace zeres

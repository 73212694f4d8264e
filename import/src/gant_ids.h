// The ids of the dialog templates of GANT's resource set (":/gant") and of
// their controls, named by their use. The numbers are part of the design:
// code, res/dialogs.json and every language's copy use the same ones.
#pragma once

namespace gant {

// Dialog templates.
namespace dlg {
inline constexpr int kProgress = 10001;  // Archiving in progress (runArchiver)
inline constexpr int kImport = 10002;  // Import Third-Party Product (CCorvanGANTDialog)
inline constexpr int kProperties = 10004;  // Third Party Properties page (CCorvanProp)
inline constexpr int kResponseFile = 10005;  // Choose Response File (CResponseFileDialog)
}  // namespace dlg

// Controls, per template (ids are per window; shared roles share ids).
namespace ctl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
// 10001
inline constexpr int kProgressBar = 12021;
// 10002: the product's fields
inline constexpr int kProductName = 12001;
inline constexpr int kVersion = 12002;
inline constexpr int kVolume = 12003;
inline constexpr int kLabel = 12004;
inline constexpr int kProductPath = 12005;
inline constexpr int kBrowseProductPath = 12017;
inline constexpr int kImportOk = 12012;
inline constexpr int kImportCancel = 12013;
inline constexpr int kImportHelp = 12018;
// 10002 and 10004: the installer commands
inline constexpr int kInstallProgram = 12006;
inline constexpr int kInstallParameters = 12007;
inline constexpr int kBrowseInstallProgram = 12014;
inline constexpr int kDeinstallProgram = 12009;
inline constexpr int kDeinstallParameters = 12010;
inline constexpr int kBrowseDeinstallProgram = 12015;
// 10004: the product's directory as shown
inline constexpr int kProductPathShown = 12020;
// 10005
inline constexpr int kCandidates = 12022;
inline constexpr int kResponseFileHelp = 57670;
}  // namespace ctl

}  // namespace gant

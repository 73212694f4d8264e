// The ids of the module's dialog templates and of their controls (the
// resource set dpkview, prefix ":/dpkview"), named by their use. The
// numbers are part of the design: code, dialogs.json and every language's
// copy use the same ones.
#pragma once

namespace dpkview {

// Dialog templates (DPKDialog, Dialog).
namespace dlg {
inline constexpr int kInstall = 28503;  // Install Package task
inline constexpr int kDeinstall = 28505;  // Deinstall Products task
inline constexpr int kDeletePackage = 28506;  // Delete Package task
inline constexpr int kDistribute = 28507;  // Distribute Package task
inline constexpr int kPropagateConfigurations = 28508;  // Propagate Configurations task (a note)
inline constexpr int kRefreshObjects = 28509;  // Refresh Objects task (a note)
inline constexpr int kProductProperties = 28511;  // Product Properties
inline constexpr int kPackageProperties = 28512;  // Package Properties
}  // namespace dlg

// Controls, per template (ids are per window; shared roles share ids).
namespace ctl {
inline constexpr int kOk = 1;
// 28503, 28506, 28507: the package list takes the placeholder's place.
inline constexpr int kPackagePlaceholder = 1105;
inline constexpr int kPackageList = 1108;
// 28503 Install Package
inline constexpr int kOverwriteInstalled = 1161;
inline constexpr int kUseResponseFile = 1198;
inline constexpr int kResponseFile = 1197;
inline constexpr int kBrowseResponseFile = 1004;
// 28505 Deinstall Products: the two lists take their placeholders' places
// and ids.
inline constexpr int kAvailableProducts = 1108;
inline constexpr int kChosenProducts = 1109;
inline constexpr int kAddProducts = 1026;
inline constexpr int kRemoveProducts = 1027;
// 28507 Distribute Package (a combo box), 28512 Package Properties (an edit)
inline constexpr int kHost = 1155;
// 28508, 28509: the notes
inline constexpr int kDescription = 1130;
inline constexpr int kNote = 1131;
// 28511 Product Properties
inline constexpr int kProductLabel = 1013;
inline constexpr int kProductOs = 1016;
inline constexpr int kProductVersion = 1014;
inline constexpr int kProductSize = 1015;
// 28512 Package Properties: the product list takes the placeholder's place.
inline constexpr int kPackageName = 1006;
inline constexpr int kPackageOs = 1011;
inline constexpr int kPackageCreated = 1159;
inline constexpr int kProductsPlaceholder = 1025;
inline constexpr int kProductList = 1023;
}  // namespace ctl

}  // namespace dpkview

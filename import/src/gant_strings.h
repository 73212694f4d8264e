// The ids of GANT's string table (resource ":/gant/strings.tsv") and the
// message a step hands to its user interface: an id, its arguments (%1 ...)
// and the icon of the box that shows it.
#pragma once

#include <string>
#include <vector>

namespace gant {

enum StringId : int {
    // 101 to 107: the archiver's own refusals, under their code
    // (gant_archiver.h); %1 is the path the refusal names.
    kStrProductNameRequired = 1001,
    kStrProductNameTooLong = 1002,
    kStrProductPathRequired = 1003,
    kStrInvalidProductPath = 1004,
    kStrInstallProgramRequired = 1005,
    kStrInstallProgramMissing = 1006,
    kStrInstallFileMissing = 1007,
    kStrDeinstallProgramMissing = 1008,
    kStrDeinstallFileMissing = 1009,
    kStrImproperOs = 1010,
    kStrPrdPathDepth = 1011,
    kStrPrdPathMissing = 1012,
    kStrProductExists = 1013,  // %1: the product
    kStrCannotCreateProductDirectory = 1014,
    kStrInvalidProductName = 1015,
    kStrInvalidVersion = 1016,
    kStrInvalidVolume = 1017,
    kStrInvalidLabel = 1018,
    kStrCannotCopyResponseFile = 1019,
    kStrNoUnzip = 1020,
    kStrCannotCopyChkvars = 1021,
    kStrCannotCopyNls = 1022,
    kStrCannotCopyInsvars = 1023,
    kStrCannotCopyRecdirdl = 1024,
    kStrShareViolation = 1025,
    kStrInvalidPropertiesInfo = 1026,
    kStrCannotChangeParameters = 1027,
    kStrArchiverThread = 1028,  // %1: the system's error number
    // Texts of ours.
    kStrCannotRemoveProductDirectory = 1101,  // %1: the directory
    kStrCatalogueText = 1102,  // %1: the catalogue's text of its code
    kStrArchiverText = 1103,  // %1: libzip's text of its code, %2: the path
    kStrImportUndone = 1104,  // after a cancel: the import is undone
    kStrTitle = 1105,  // the caption of GANT's message boxes
    kStrInstallProgramTitle = 1106,  // the choosers' titles
    kStrDeinstallProgramTitle = 1107,
    kStrResponseFileTitle = 1108,
    kStrProductDirectoryTitle = 1109,
    kStrExecutablesFilter = 1110,
    kStrLinkedDirectoriesLeftOut = 1111,  // %1: the links, one a line
    kStrProductPathHoldsRelease = 1112,  // %1: the product path, %2: the release directory
    kStrProductFilesMissing = 1113,  // %1: the product, %2: the file missing
    kStrEditUndone = 1114,  // %1: the product's directory
    kStrCannotKeepFile = 1115,  // %1: the file
};

enum class Icon { None, Stop, Exclamation, Information };

struct Message {
    int id = 0;
    std::vector<std::string> args;
    Icon icon = Icon::None;

    bool operator==(const Message&) const = default;
};

}  // namespace gant

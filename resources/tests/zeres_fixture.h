// The resource library as the tests use it: libzeresus.so loaded the way the
// programs load it (zeut_load_resource_dll with the language "us" from a
// private settings store), and the catalogue of its prefix ":/zeres".
#pragma once

#include <string>

#include "zeqtui_catalogue.h"

namespace zeres::test {

inline const QString kPrefix = QStringLiteral(":/zeres");

// Gives this process a settings store of its own: CORVAN_REGISTRY names a
// new file in a new temporary directory holding these maker-key settings
// ("NAME = value" lines). Answers the directory (with a final "/").
std::string useSettings(const std::string& makerLines);

// Loads the US library once per process through zeut_load_resource_dll;
// later calls do nothing. Fails the test when it cannot.
void loadResources();

// The catalogue of ":/zeres" (loads the library first).
const zeqtui::Catalogue& catalogue();

}  // namespace zeres::test

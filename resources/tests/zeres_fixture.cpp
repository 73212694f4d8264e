// The resource library as the tests use it (see zeres_fixture.h).
#include "zeres_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ze_scratch_dir.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace zeres::test {
namespace {

// The directories made for settings, removed when the process ends.
std::vector<std::unique_ptr<ZeScratchDir>>& scratchDirs()
{
    static std::vector<std::unique_ptr<ZeScratchDir>> dirs;
    return dirs;
}

}  // namespace

std::string useSettings(const std::string& makerLines)
{
    scratchDirs().push_back(std::make_unique<ZeScratchDir>("zeres-test-"));
    const std::string dir = scratchDirs().back()->Path() + "/";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // CORVAN_REGISTRY names it.
    std::ofstream(dir + "registry.ini") << "[SOFTWARE\\CORVAN]\n" << makerLines;
    // Overwrites the variable, so the latest call decides; directories of earlier calls stay until
    // the process ends.
    setenv("CORVAN_REGISTRY", (dir + "registry.ini").c_str(), 1);
    return dir;
}

void loadResources()
{
    static bool loaded = false;
    if (loaded)
        return;
    useSettings("LANGUAGE = us\n");
    // On failure ASSERT_NE returns from here, so loaded stays false and the next call tries again.
    ASSERT_NE(zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String("")), nullptr);
    loaded = true;
}

const zeqtui::Catalogue& catalogue()
{
    static std::unique_ptr<zeqtui::Catalogue> cat;
    if (!cat) {
        // Must come first: constructing a Catalogue throws zeqtui::Error while the library's
        // resources are unknown.
        loadResources();
        cat = std::make_unique<zeqtui::Catalogue>(kPrefix);
    }
    return *cat;
}

}  // namespace zeres::test

// Tests of the console's settings read from a private settings store.
#include "zeconsole_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ze_scratch_dir.h"
#include "zereg_store.h"

namespace fs = std::filesystem;

namespace {

// Points the store's path variable at a registry file in a scratch directory, rewrites that file
// for each case and compares the directory and start file read back. Each call has to see the
// latest contents, so a value kept from an earlier case would fail. The checks are EXPECTs, so a
// mismatch still reaches the unsetenv that ends the process-wide setting.
TEST(ZeconsoleSettings, ConsoleDirectoryAndStartFileFromTheStore)
{
    const ZeScratchDir scratch("zeconsole_test_");
    const fs::path store = scratch.Path("registry.ini");
    setenv(zereg::kPathVariable, store.c_str(), 1);

    struct Case {
        const char* file;  // store contents; nullptr: no file
        std::string directory, startFile;
    };
    const std::string fits(259, 'd');  // 259 bytes and the terminator fill the area
    const std::string tooLong(260, 'd');
    // An empty directory must give an empty start file, not "/console.tcl"; a trailing slash is
    // not doubled.
    const Case cases[] = {
        {nullptr, "", ""},
        {"[SOFTWARE\\CORVAN]\nConsole Directory = /elsewhere\n", "", ""},  // not the product key
        {"[software\\corvan\\kitvane]\nconsole directory = /opt/kitvane console\n", "/opt/kitvane console",
         "/opt/kitvane console/console.tcl"},
        {"[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory = /opt/console/\n", "/opt/console/",
         "/opt/console/console.tcl"},
        {"[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory = /\n", "/", "/console.tcl"},
        {"[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory =\n", "", ""},
    };
    for (const Case& c : cases) {
        fs::remove(store);
        // The temporary stream closes at the end of the statement, so the text is on file before
        // the calls below read it.
        if (c.file)
            std::ofstream(store) << c.file;
        EXPECT_EQ(zeconsole::ConsoleDirectory(), c.directory) << (c.file ? c.file : "no file");
        EXPECT_EQ(zeconsole::TclStartFile(), c.startFile) << (c.file ? c.file : "no file");
    }
    // substr(1) makes room for the slash: 1 + 258 = 259 bytes.
    std::ofstream(store, std::ios::trunc)
        << "[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory = /" << fits.substr(1) << "\n";
    EXPECT_EQ(zeconsole::ConsoleDirectory(), "/" + fits.substr(1));
    // 1 + 259 = 260 bytes, one too many: the result is empty, not a cut path.
    std::ofstream(store, std::ios::trunc)
        << "[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory = /" << tooLong.substr(1) << "\n";
    EXPECT_EQ(zeconsole::ConsoleDirectory(), "");

    unsetenv(zereg::kPathVariable);
}

}  // namespace

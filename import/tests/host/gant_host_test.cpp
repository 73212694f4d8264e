// End to end: the catalogue manager host (catmgr) run headless as a child
// process, loading libgant.so itself (this program does not link it): an
// import in catalogue mode whose kit the host writes and whose product then
// installs, an edit through the properties page, an import in stand-alone
// mode, cancelled and refused imports that leave catalogue and disk as they
// were, and a host without a display.
#include "catlib.h"
#include "gant_test_tree.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

using gant::test::TempDir;
using gant::test::writeFile;
namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// The environment of a host the test starts: the test's own, with a
// private runtime directory (mode 0700, a scratch directory of the test) and
// the offscreen platform. Without XDG_RUNTIME_DIR every Qt process of the
// machine shares /tmp/runtime-<user>, which concurrent first starts race to
// make (Qt's failing path then leaks, and the sanitizer's leak check fails
// the host).
std::vector<std::string> hostEnvironment(const fs::path& runtime)
{
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("QT_QPA_PLATFORM=")) {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// Runs the host with `args` in `environment` and waits for it.
Outcome runHost(const std::vector<std::string>& args, std::vector<std::string> environment)
{
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    std::string program = CATMGR_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Every file and directory under `root` with its content ("" for a directory).
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        all[entry.path().string()] = entry.is_regular_file() ? gant::test::readFile(entry.path()) : "";
    }
    return all;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"chkvars.pkx", "nls.pkx", "insvars.pkx", "recdirdl.vrf"}) {
            writeFile(kit_ / file, file);
        }
        // The kit's unzip unpacks under the test's root in place of "/"
        // (the install script asks for "-o -q ARCHIVE -d /").
        writeFile(kit_ / "unzip.exe", "#!/bin/sh\nexec unzip -o -q \"$3\" -d \"$INSTALL_ROOT\"\n");
        fs::permissions(kit_ / "unzip.exe", fs::perms::owner_all);
        writeFile(product_ / "setup.sh", "#!/bin/sh\n");
        writeFile(product_ / "data" / "deep dir" / "b.bin", std::string(5000, '\x7f'));
        for (int i = 0; i < 12; ++i) {
            writeFile(product_ / "data" / ("file " + std::to_string(i) + ".txt"), std::string(3000, char('a' + i)));
        }
        // The installer records where it ran and its words.
        writeFile(
            tools_ / "install.sh",
            "#!/bin/sh\npwd > \"$INSTALL_ROOT/installed\"\nprintf '%s\\n' \"$@\" >> \"$INSTALL_ROOT/installed\"\n");
        fs::permissions(tools_ / "install.sh", fs::perms::owner_all);
        writeFile(media_ / "setup.iss", "responses");
        fs::create_directories(release_);
    }
    std::vector<std::string> catalogue(std::vector<std::string> more)
    {
        std::vector<std::string> args = {"--release",   release_.string(), "--package",  "pkg",       "--kit",
                                         kit_.string(), "--library",       GANT_LIBRARY, "--headless"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::vector<std::string> importStep(const std::string& name, const std::string& installer,
                                        const std::string& parameters)
    {
        return {"--step", "10002",
                "--set",  "12001=" + name,
                "--set",  "12002=1.0",
                "--set",  "12005=" + product_.string(),
                "--set",  "12006=" + installer,
                "--set",  "12007=" + parameters};
    }
    Outcome host(const std::vector<std::string>& args) { return runHost(args, hostEnvironment(runtime_.path())); }
    static bool has(const std::string& output, const std::string& line)
    {
        return output.find(line + "\n") != std::string::npos;
    }
    static std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    TempDir dir_;
    TempDir runtime_;  // the hosts' XDG_RUNTIME_DIR, apart from what the tests compare
    fs::path release_ = dir_.path() / "the release";
    fs::path kit_ = dir_.path() / "kit";
    fs::path product_ = dir_.path() / "my product";
    fs::path tools_ = dir_.path() / "tools dir";
    fs::path media_ = dir_.path() / "media kit";
};

TEST_F(HostTest, CatalogueModeImportThenAnEditThroughThePropertiesPage)
{
    const std::string iss = (media_ / "setup.iss").string();
    auto args =
        catalogue(join(importStep(" Prod", (tools_ / "install.sh").string(), "-s -f1" + iss),
                       {"--click", "12012", "--step", "10005", "--row", "12022=0", "--click", "1", "--import"}));
    Outcome run = host(args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run.output, "completion")) << run.output;
    EXPECT_TRUE(has(run.output, "result: 1"));
    EXPECT_TRUE(has(run.output, "product: prod"));

    const fs::path pdir = release_ / "pkg" / "prod";
    {
        CCorvanPackage package(release_.string(), "pkg", "LINUX");
        ASSERT_EQ(package.Restore(), 0);
        CCorvanProduct* product = package.GetProduct("prod");
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->GetThirdPartyInstaller(), (tools_ / "install.sh").string());
        EXPECT_EQ(product->GetThirdPartyInsParameters(), "-s -f1setup.iss");
        EXPECT_EQ(product->GetThirdPartyResponseName(), "setup.iss");
    }
    EXPECT_EQ(gant::test::readFile(pdir / "setup.iss"), "responses");
    // The host wrote the kit after the completion call: every file the
    // package lists is there, with its size.
    EXPECT_TRUE(has(run.output, "kit: written")) << run.output;
    {
        CCorvanPackage package(release_.string(), "pkg", "LINUX");
        ASSERT_EQ(package.Restore(), 0);
        CCorvanProduct* product = package.GetProduct("prod");
        for (int i = 0; i < product->GetFilesCount(); ++i) {
            const CCorvanFile* file = product->GetFileObject(i);
            if (!file->GetFileName().empty()) {
                EXPECT_TRUE(fs::is_regular_file(pdir / file->GetFileName())) << file->GetFileName();
                EXPECT_EQ(file->GetFileSize(), fs::file_size(pdir / file->GetFileName())) << file->GetFileName();
            }
        }
    }
    // The product installs: its tree unpacked whole, its installer run in
    // the product's directory with its words.
    const fs::path root = dir_.path() / "target root";
    fs::create_directories(root);
    const std::string install = "cd / && CORVAN_HOME='" + (release_ / "pkg").string() + "' INSTALLER_HOME='" +
        pdir.string() + "' INSTALL_ROOT='" + root.string() + "' sh '" + (pdir / "prod.ins").string() + "'";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    EXPECT_EQ(gant::test::readFile(root / product_.relative_path() / "data" / "deep dir" / "b.bin"),
              std::string(5000, '\x7f'));
    EXPECT_EQ(gant::test::readFile(root / product_.relative_path() / "data" / "file 11.txt"), std::string(3000, 'l'));
    EXPECT_EQ(gant::test::readFile(root / "installed"), pdir.string() + "\n-s\n-f1setup.iss\n");
    auto names = gant::test::zipNames((pdir / "prod.zip").string());
    auto archived = [&](const fs::path& p) {
        return std::find(names.begin(), names.end(), gant::test::entryName(p)) != names.end();
    };
    EXPECT_TRUE(archived(product_ / "data" / "deep dir" / "b.bin"));
    EXPECT_TRUE(archived(tools_ / "install.sh"));

    // The installer moves into the product: its old directory leaves the
    // archive. The sheet (no template) is answered by its OK button.
    run = host(
        catalogue({"--properties", "prod", "--step", "0", "--set", "12006=setup.sh", "--set", "12009=setup.sh", "--set",
                   "12010=--quiet", "--click", "1", "--step", "10005", "--row", "12022=0", "--click", "1"}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run.output, "result: 1"));
    {
        CCorvanPackage package(release_.string(), "pkg", "LINUX");
        ASSERT_EQ(package.Restore(), 0);
        CCorvanProduct* product = package.GetProduct("prod");
        EXPECT_EQ(product->GetThirdPartyInstaller(), (product_ / "setup.sh").string());
        EXPECT_EQ(product->GetThirdPartyDeinsParameters(), "--quiet");
        EXPECT_EQ(product->GetThirdPartyInsParameters(), "-s -f1setup.iss");
    }
    names = gant::test::zipNames((pdir / "prod.zip").string());
    EXPECT_FALSE(archived(tools_ / "install.sh"));
    EXPECT_TRUE(archived(product_ / "setup.sh"));
}

TEST_F(HostTest, StandAloneImportWritesTheKitAndACancelledImportLeavesEverythingAsItWas)
{
    const std::string prd = (release_ / "pkg" / "pkg.prd").string();
    // The library beside the host is found without --library.
    Outcome run = host(join(importStep("alone", (product_ / "setup.sh").string(), ""),
                            {"--click", "12012", "--standalone", prd, "--kit", kit_.string(), "--headless"}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run.output, "result: 1"));
    for (const char* file : {"alone.zip", "alone.map", "alone.ins", "alone.dei", "alone.vrf", "unzip.exe"}) {
        EXPECT_TRUE(fs::exists(release_ / "pkg" / "alone" / file)) << file;
    }

    const auto before = snapshot(dir_.path());
    run = host(join(importStep("gone", (product_ / "setup.sh").string(), ""),
                    {"--click", "12012", "--click", "12013", "--step", "0", "--click", "1", "--step", "0", "--click",
                     "1", "--standalone", prd, "--kit", kit_.string(), "--headless", "--cancel-archive"}));
    // The two boxes come during the OK click, before the Cancel click.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run.output, "cancelled")) << run.output;
    EXPECT_TRUE(has(run.output, "message: The archiving was cancelled")) << run.output;
    EXPECT_TRUE(has(run.output, "message: The import was undone: nothing of the product was kept"));
    EXPECT_TRUE(has(run.output, "result: 2"));
    EXPECT_EQ(snapshot(dir_.path()), before);
}

// A first import into a new release that does not keep a product leaves
// no release, package or product behind: cancelled, refused (a product path
// that holds the release), or a kit that cannot be written; in both modes.
TEST_F(HostTest, AFirstImportThatKeepsNothingLeavesNoReleaseBehind)
{
    const std::string prd = (release_ / "pkg" / "pkg.prd").string();
    const auto before = snapshot(dir_.path());
    const std::string installer = (product_ / "setup.sh").string();
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* said;  // a line of the output
    } cases[] = {
        {"cancelled in catalogue mode", catalogue({"--import", "--step", "10002", "--click", "12013"}), "result: 2"},
        {"cancelled in stand-alone mode",
         {"--step", "10002", "--click", "12013", "--standalone", prd, "--kit", kit_.string(), "--headless"},
         "result: 2"},
        // The box comes during the OK click, before the Cancel click.
        {"a product path that holds the release",
         join(importStep("inside", installer, ""),
              {"--set", "12005=" + dir_.path().string(), "--click", "12012", "--click", "12013", "--step", "0",
               "--click", "1", "--standalone", prd, "--kit", kit_.string(), "--headless"}),
         "message: The product path "},
        {"a kit that cannot be written",
         join({"--release", release_.string(), "--package", "pkg", "--kit", (dir_.path() / "unzip only").string(),
               "--library", GANT_LIBRARY, "--headless", "--import"},
              join(importStep("nokit", installer, ""), {"--click", "12012", "--step", "0", "--click", "1"})),
         "kit: not written, import undone"},
    };
    writeFile(dir_.path() / "unzip only" / "unzip.exe", "unzip");
    const auto withKit = snapshot(dir_.path());
    for (const auto& c : cases) {
        const Outcome run = host(c.args);
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << "\n" << run.output;
        EXPECT_EQ(snapshot(dir_.path()), withKit) << c.what << "\n" << run.output;
    }
    EXPECT_EQ(before.size() + 2, withKit.size());
}

// A link to a directory inside the product tree is not archived: the import
// says which.
TEST_F(HostTest, ALinkToADirectoryInTheTreeIsNamed)
{
    fs::create_directory_symlink(product_ / "data" / "deep dir", product_ / "shortcut");
    const Outcome run = host(catalogue(join(importStep("linked", (product_ / "setup.sh").string(), ""),
                                            {"--click", "12012", "--step", "0", "--click", "1", "--import"})));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("message: These links to directories were left out of the archive (a link to a "
                              "directory is never followed):\n" +
                              (product_ / "shortcut").string() + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(has(run.output, "result: 1"));
}

// Without a display the host says so, numbered, and ends with a status of
// its own; --help tells a person how to run the import.
TEST_F(HostTest, WithoutADisplayTheHostSaysSoBeforeAnythingIsMade)
{
    std::vector<std::string> environment;
    for (const std::string& entry : hostEnvironment(runtime_.path())) {
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("WAYLAND_DISPLAY=")) {
            environment.push_back(entry);
        }
    }
    Outcome run =
        runHost({"--release", release_.string(), "--package", "pkg", "--kit", kit_.string(), "--import"}, environment);
    EXPECT_EQ(run.status, 5) << run.output;
    EXPECT_NE(run.output.find("CATMGR-5: catmgr needs a display"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(release_));
    run = runHost({"--help"}, environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("catmgr --release DIR --package NAME --kit KITDIR --import"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("5 (CATMGR-5"), std::string::npos) << run.output;
}

// A display named but not reached is said by number before Qt could abort.
TEST_F(HostTest, ADisplayThatCannotBeReachedIsSaidByNumber)
{
    std::vector<std::string> environment;
    for (const std::string& entry : hostEnvironment(runtime_.path())) {
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("WAYLAND_DISPLAY=")) {
            environment.push_back(entry);
        }
    }
    const std::string unused = std::to_string(6000 + ::getpid() % 1000);
    const std::vector<std::string> displays = {"DISPLAY=:" + unused, "DISPLAY=bogus", "QT_QPA_PLATFORM=xcb"};
    for (const std::string& named : displays) {
        std::vector<std::string> with = environment;
        with.push_back(named);
        const Outcome run =
            runHost({"--release", release_.string(), "--package", "pkg", "--kit", kit_.string(), "--import"}, with);
        EXPECT_EQ(run.status, 5) << named << ": " << run.output;
        EXPECT_NE(run.output.find("CATMGR-5: catmgr needs a display"), std::string::npos)
            << named << ": " << run.output;
        EXPECT_TRUE(fs::is_empty(release_)) << named;
    }
}

TEST_F(HostTest, RefusesARelativeLibraryAndReportsAScriptThatDoesNotFit)
{
    Outcome run =
        host({"--release", release_.string(), "--package", "pkg", "--import", "--library", "libgant.so", "--headless"});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.output.find("CATMGR-4: the library must be named by an absolute path"), std::string::npos);
    run = host(catalogue({"--import", "--step", "10005", "--click", "1"}));
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("CATMGR-3: unscripted modal run of \"Import Third-Party Product\" (template 10002)"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(has(run.output, "result: 2"));
    EXPECT_TRUE(fs::is_empty(release_));  // the package made for the run went again
}

}  // namespace

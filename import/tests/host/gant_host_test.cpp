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

#include <csignal>

#include <algorithm>
#include <functional>
#include <memory>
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

// A host started with `args` in `environment`, its stdout and stderr read
// together through a pipe.
class Child {
public:
    Child(const std::vector<std::string>& args, std::vector<std::string> environment)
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
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            close(pipeFds[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(pipeFds[1]);
        fd_ = pipeFds[0];
    }
    ~Child()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            finish();
        }
    }
    pid_t pid() const { return pid_; }
    // Reads until the output holds `line` (a whole line); false at its end.
    bool waitFor(const std::string& line)
    {
        while (out_.output.find(line + "\n") == std::string::npos) {
            if (!readMore()) {
                return false;
            }
        }
        return true;
    }
    // Reads the rest and waits for the end: the status, or -(signal) when a
    // signal ended it.
    Outcome finish()
    {
        while (readMore()) { }
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        out_.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
        return out_;
    }

private:
    bool readMore()
    {
        char buffer[4096];
        const ssize_t n = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            return false;
        }
        out_.output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool waited_ = false;
    Outcome out_;
};

// Runs the host with `args` in `environment` and waits for it.
Outcome runHost(const std::vector<std::string>& args, std::vector<std::string> environment)
{
    return Child(args, std::move(environment)).finish();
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
    EXPECT_TRUE(has(run.output, "product: prod")) << run.output;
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
    EXPECT_EQ(run.status, 7) << run.output;
    EXPECT_NE(run.output.find("CATMGR-7: the import was cancelled"), std::string::npos) << run.output;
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
        int status;  // 6 failed, 7 cancelled
    } cases[] = {
        {"cancelled in catalogue mode", catalogue({"--import", "--step", "10002", "--click", "12013"}), "result: 2", 7},
        {"cancelled in stand-alone mode",
         {"--step", "10002", "--click", "12013", "--standalone", prd, "--kit", kit_.string(), "--headless"},
         "result: 2",
         7},
        // The box comes during the OK click, before the Cancel click.
        {"a product path that holds the release",
         join(importStep("inside", installer, ""),
              {"--set", "12005=" + dir_.path().string(), "--click", "12012", "--click", "12013", "--step", "0",
               "--click", "1", "--standalone", prd, "--kit", kit_.string(), "--headless"}),
         "message: The product path ", 6},
        {"a kit that cannot be written",
         join({"--release", release_.string(), "--package", "pkg", "--kit", (dir_.path() / "unzip only").string(),
               "--library", GANT_LIBRARY, "--headless", "--import"},
              join(importStep("nokit", installer, ""), {"--click", "12012", "--step", "0", "--click", "1"})),
         "kit: not written, import undone", 6},
    };
    writeFile(dir_.path() / "unzip only" / "unzip.exe", "unzip");
    const auto withKit = snapshot(dir_.path());
    for (const auto& c : cases) {
        const Outcome run = host(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_TRUE(has(run.output, c.status == 6 ? "result: 3" : "result: 2")) << c.what << "\n" << run.output;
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
    for (const char* status : {"5 (CATMGR-5", "6 (CATMGR-6", "7 (CATMGR-7", "8 (CATMGR-8", "128 + N"}) {
        EXPECT_NE(run.output.find(status), std::string::npos) << status << "\n" << run.output;
    }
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

    // A catalogue file that cannot be read is named.
    writeFile(release_ / "gant.rel", "not a release");
    run = host(catalogue({"--import"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.output.find("CATMGR-2: the release " + release_.string() +
                        ": A catalogue file is not in the catalogue's format: " + (release_ / "gant.rel").string()),
        std::string::npos)
        << run.output;
}

// The import's windows answered for product `name` (the tree's own
// installer), OK clicked, in catalogue mode; `more` follows.
class HostRunTest : public HostTest {
protected:
    std::vector<std::string> importing(const std::string& name, const std::vector<std::string>& more = {})
    {
        return catalogue(join(join(importStep(name, (product_ / "setup.sh").string(), ""), {"--click", "12012"}),
                              join({"--import"}, more)));
    }
    std::unique_ptr<Child> start(const std::vector<std::string>& args)
    {
        return std::make_unique<Child>(args, hostEnvironment(runtime_.path()));
    }
    // The products the package file lists.
    std::vector<std::string> listed()
    {
        CCorvanPackage package(release_.string(), "pkg", "LINUX");
        EXPECT_EQ(package.Restore(), 0);
        std::vector<std::string> names;
        for (const char* name : {"first", "second", "sig", "killed"}) {
            if (package.GetProduct(name) != nullptr) {
                names.push_back(name);
            }
        }
        return names;
    }
    // Waits (up to 20 s) until `done` answers true.
    static bool waitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            usleep(10000);
        }
        return done();
    }
    fs::path hold_ = runtime_.path() / "release the archiver";
};

// SIGTERM, SIGINT or SIGHUP while the archive is written undo the import as
// a failure does: the release as it was before the run (the package and
// release file the run made go again), status 128 + the signal.
TEST_F(HostRunTest, ASignalWhileTheArchiveIsWrittenUndoesTheImport)
{
    const auto before = snapshot(dir_.path());
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
        SCOPED_TRACE(name);
        auto child = start(importing("sig", {"--hold-archive", hold_.string()}));
        ASSERT_TRUE(child->waitFor("archiving"));
        kill(child->pid(), number);
        const Outcome run = child->finish();
        EXPECT_EQ(run.status, 128 + number) << run.output;
        EXPECT_NE(run.output.find("CATMGR-9: ended by " + name), std::string::npos) << run.output;
        EXPECT_FALSE(has(run.output, "kit: written"));
        EXPECT_EQ(snapshot(dir_.path()), before) << run.output;
    }
}

// SIGTERM while the import dialog waits for a person (a display nobody
// looks at: the VNC platform) closes it as Cancel does: the release file
// and package the run made at its start go again.
TEST_F(HostRunTest, SigtermWhileTheDialogWaitsForAPersonLeavesNothingTheRunMade)
{
    const fs::path release = dir_.path() / "new release";
    std::vector<std::string> environment;
    for (const std::string& entry : hostEnvironment(runtime_.path())) {
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("LSAN_OPTIONS=")) {
            environment.push_back(entry);
        }
    }
    environment.push_back("QT_QPA_PLATFORM=vnc:port=0");
    // Qt's VNC platform keeps some of its allocations to the end: not ours
    // for the leak check of a sanitizer build.
    const fs::path suppressions = runtime_.path() / "vnc.supp";
    writeFile(suppressions, "leak:libqvnc.so\n");
    environment.push_back("LSAN_OPTIONS=suppressions=\"" + suppressions.string() + "\"");
    const auto before = snapshot(dir_.path());
    Child child({"--release", release.string(), "--package", "pkg", "--kit", kit_.string(), "--library", GANT_LIBRARY,
                 "--import"},
                environment);
    if (!waitUntil([&] { return fs::exists(release / "gant.rel"); })) {
        kill(child.pid(), SIGKILL);
        FAIL() << "no release file made: " << child.finish().output;
    }
    kill(child.pid(), SIGTERM);
    const Outcome run = child.finish();
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.output;
    EXPECT_TRUE(has(run.output, "result: 2")) << run.output;
    EXPECT_EQ(snapshot(dir_.path()), before) << run.output;
}

// A kill -9 in the middle leaves the package file without the product; the
// next import of the name clears what the killed one left (libzip's
// temporary archive with it) and keeps its product.
TEST_F(HostRunTest, AKilledImportIsNotListedAndTheNextImportOfTheNameSucceeds)
{
    auto child = start(importing("killed", {"--hold-archive", hold_.string()}));
    ASSERT_TRUE(child->waitFor("archiving"));
    const fs::path directory = release_ / "pkg" / "killed";
    const auto temporaries = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(directory, error)) {
            if (entry.path().filename().string().starts_with("killed.zip.")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    ASSERT_TRUE(waitUntil([&] { return !temporaries().empty(); }));
    kill(child->pid(), SIGKILL);
    EXPECT_EQ(child->finish().status, -SIGKILL);
    EXPECT_EQ(listed(), std::vector<std::string>{});

    const Outcome run = host(importing("killed"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run.output, "kit: written")) << run.output;
    EXPECT_EQ(listed(), std::vector<std::string>{"killed"});
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_regular_file(directory / "killed.zip"));
}

// Two runs on one release at once: the second is refused by name while the
// first holds the release, and the first keeps its product; run again, the
// second keeps its own beside it.
TEST_F(HostRunTest, ASecondRunOnTheReleaseIsRefusedWhileTheFirstHoldsIt)
{
    auto first = start(importing("first", {"--hold-archive", hold_.string()}));
    ASSERT_TRUE(first->waitFor("archiving"));
    Outcome second = host(importing("second"));
    EXPECT_EQ(second.status, 8) << second.output;
    EXPECT_NE(second.output.find("CATMGR-8: the release " + release_.string() +
                                 " is in use by another import or properties edit (process " +
                                 std::to_string(first->pid()) + ")"),
              std::string::npos)
        << second.output;
    // A properties edit meanwhile alike.
    const Outcome edit = host(catalogue({"--properties", "first"}));
    EXPECT_EQ(edit.status, 8) << edit.output;
    writeFile(hold_, "");
    const Outcome run = first->finish();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(listed(), std::vector<std::string>{"first"});

    second = host(importing("second"));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(listed(), (std::vector<std::string>{"first", "second"}));

    // A product of that name again: refused by name, status 6.
    const Outcome refused =
        host(catalogue(join(join(importStep("second", (product_ / "setup.sh").string(), ""), {"--click", "12012"}),
                            {"--click", "12013", "--step", "0", "--click", "1", "--import"})));
    EXPECT_EQ(refused.status, 6) << refused.output;
    EXPECT_TRUE(has(refused.output, "result: 3")) << refused.output;
    EXPECT_TRUE(has(refused.output, "message: Product already exists: second")) << refused.output;
    EXPECT_NE(refused.output.find("CATMGR-6: the import failed and was undone"), std::string::npos);
}

// A scripted text longer than its field takes is refused, never cut.
TEST_F(HostRunTest, AScriptedNameLongerThanItsFieldIsRefused)
{
    const Outcome run = host(importing("toolongname"));
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("CATMGR-3: the text for control 12001 in \"Import Third-Party Product\" is longer than "
                              "its 8 characters"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(release_ / "pkg"));
}

}  // namespace

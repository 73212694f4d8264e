// The archiver entry: the three forms, entry names, the progress rule,
// hostile trees, and what a failure or cancel leaves on disk.
#include "gant_archiver.h"
#include "gant_test_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace gant {
namespace {

using test::entryName;
using test::listing;
using test::TempDir;
using test::writeFile;
using test::zipEntries;
using test::zipNames;
namespace fs = std::filesystem;

// Runs archiverEntry over small trees built in a temporary directory and reads the archive back to
// compare names, contents and modes. A test builds its tree under root_, calls run(), which passes
// the words, a progress callback and cancel_ to the archiver, and then inspects archive_ or the
// result's code and subject. The callback also lets a test act in the middle of a run, to cancel
// it, change a file or start a second run. The counter behind the progress steps is tested on its
// own, without files.
class ArchiverTest : public ::testing::Test {
protected:
    // A product tree with blanks in its paths and nested subdirectories.
    void makeTree()
    {
        writeFile(root_ / "setup.sh", "install");
        writeFile(root_ / "read me.txt", "text with blanks");
        writeFile(root_ / "sub dir" / "a.dat", std::string(1000, 'a'));
        writeFile(root_ / "sub dir" / "deeper" / "b.dat", "b");
        // Has no files, so it can appear in an archive only through an entry of its own. The whole
        // tree makes eight entries: four files and four directories, the root included.
        fs::create_directories(root_ / "empty");
    }

    // Each progress call first records its step count, then runs `afterFile`, so a test can step
    // in between two files. The callback refers to this function's parameters and must not be used
    // after it returns.
    ArchiverResult run(const std::vector<std::string>& words, std::vector<int>* steps = nullptr,
                       const std::function<void()>& afterFile = {})
    {
        ArchiverProgress progress = [&](int n) {
            if (steps != nullptr) {
                steps->push_back(n);
            }
            if (afterFile) {
                afterFile();
            }
        };
        return archiverEntry(words, progress, &cancel_);
    }

    // Must stay the first member: root_ and archive_ are initialised from it, in order of
    // declaration. Both paths hold a blank on purpose.
    TempDir dir_;
    fs::path root_ = dir_.path() / "prod root";
    std::string archive_ = dir_.str("out dir/prod.zip");
    // Stays set once a test sets it, so a test that goes on must clear it before its next run.
    std::atomic<bool> cancel_{false};

    // Makes the archive's directory only; root_ appears when a test writes its first file there.
    void SetUp() override { fs::create_directories(dir_.path() / "out dir"); }
};

// Comparing the whole map catches an extra entry as well as a missing one. Directories are the
// names ending in "/", with empty content.
TEST_F(ArchiverTest, TreeFormStoresEveryFileAndDirectoryUnderItsPathWithoutTheLeadingSlash)
{
    makeTree();
    ASSERT_EQ(run({"-r", archive_, root_.string()}).code, kArchiverOk);
    const std::string r = entryName(root_);
    const std::map<std::string, std::string> expected = {
        {r + "/", ""},
        {r + "/empty/", ""},
        {r + "/read me.txt", "text with blanks"},
        {r + "/setup.sh", "install"},
        {r + "/sub dir/", ""},
        {r + "/sub dir/a.dat", std::string(1000, 'a')},
        {r + "/sub dir/deeper/", ""},
        {r + "/sub dir/deeper/b.dat", "b"},
    };
    EXPECT_EQ(zipEntries(archive_), expected);
}

TEST_F(ArchiverTest, DirectoryFormAddsOrReplacesOnlyThatDirectorysFiles)
{
    makeTree();
    ASSERT_TRUE(run({"-r", archive_, root_.string()}).ok());
    writeFile(root_ / "setup.sh", "changed");
    writeFile(root_ / "new.txt", "new");
    // The archive already holds 1000 times 'a' under this name, so the old content below shows
    // that the directory form did not descend.
    writeFile(root_ / "sub dir" / "a.dat", "not taken: a subdirectory");
    const fs::path tools = dir_.path() / "other tools";
    writeFile(tools / "inst.sh", "outside installer");
    writeFile(tools / "nested" / "skip.txt", "not taken");

    ASSERT_TRUE(run({archive_, root_.string()}).ok());
    // The trailing "/" must not reach the entry names: the file is looked up below with a single
    // slash.
    ASSERT_TRUE(run({archive_, tools.string() + "/"}).ok());
    // Not const, because operator[] inserts a missing key: an absent entry reads as "" and fails
    // its comparison. The absent names are therefore tested with count().
    auto entries = zipEntries(archive_);
    const std::string r = entryName(root_);
    EXPECT_EQ(entries[r + "/setup.sh"], "changed");
    EXPECT_EQ(entries[r + "/new.txt"], "new");
    EXPECT_EQ(entries[r + "/sub dir/a.dat"], std::string(1000, 'a'));
    EXPECT_EQ(entries[entryName(tools) + "/inst.sh"], "outside installer");
    EXPECT_EQ(entries.count(entryName(tools) + "/nested/skip.txt"), 0u);
    // The directory form stores files only and makes no entry for the directory itself.
    EXPECT_EQ(entries.count(entryName(tools) + "/"), 0u);
}

TEST_F(ArchiverTest, DeleteFormRemovesTheFilesDirectlyInTheDirectoryOnly)
{
    // The installer's directory holds the product tree: deleting the
    // installer's entries must keep the product's.
    root_ = dir_.path() / "kit";
    writeFile(root_ / "inst.sh", "i");
    writeFile(root_ / "prod" / "p.txt", "p");
    ASSERT_TRUE(run({"-r", archive_, (root_ / "prod").string()}).ok());
    ASSERT_TRUE(run({archive_, root_.string()}).ok());
    const std::string k = entryName(root_);
    ASSERT_EQ(zipNames(archive_), (std::vector<std::string>{k + "/inst.sh", k + "/prod/", k + "/prod/p.txt"}));

    // The delete form takes the directory as an entry name, not as a path on disk, so `k` has no
    // leading "/".
    ASSERT_TRUE(run({"-d", archive_, k}).ok());
    EXPECT_EQ(zipNames(archive_), (std::vector<std::string>{k + "/prod/", k + "/prod/p.txt"}));
    // With the leading "/" too, and a directory without entries is no error.
    ASSERT_TRUE(run({"-d", archive_, "/" + k + "/prod"}).ok());
    // Only the file goes; the directory's own entry, "prod/", stays.
    EXPECT_EQ(zipNames(archive_), (std::vector<std::string>{k + "/prod/"}));
    EXPECT_TRUE(run({"-d", archive_, "/nothing/here"}).ok());
}

TEST_F(ArchiverTest, RefusesWordsOutsideTheThreeForms)
{
    makeTree();
    const std::string d = root_.string();
    // In order: too few words (three times), an unknown option, a word too many, a relative
    // archive, a relative directory, an archive name ending in "/", and a ".." in the directory to
    // delete.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-r"},
        {"-r", archive_},
        {"-x", archive_, d},
        {"-r", archive_, d, "extra"},
        {"relative.zip", d},
        {archive_, "relative/dir"},
        {archive_ + "/", d},
        {"-d", archive_, "a/../b"},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(::testing::PrintToString(words));
        EXPECT_EQ(run(words).code, kArchiverArguments);
    }
    // One check after the loop covers all the cases, since none of them may create the archive.
    EXPECT_FALSE(fs::exists(archive_));
}

TEST(ArchiverProgress, CountsTenStepsForTheWholeRunWithTheStrictComparison)
{
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::vector<int> steps;
    };
    // A tenth of the total counts once the bytes read exceed it, not when they equal it, so a run
    // sums to nine steps. For {1, 3} a tenth is 0.4: after 1 byte, 0.4 and 0.8 are passed, giving
    // 2; after 4 bytes nine tenths are passed, giving 7 more. Ten files of 7 start with 0 because
    // 7 only equals the first tenth. A total of zero gives no steps.
    const std::vector<Case> cases = {
        {std::vector<std::uint64_t>(10, 7), {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{5, 5}, {4, 5}},
        {{1, 3}, {2, 7}},
        {{0, 0}, {0, 0}},
        {{0, 4}, {0, 9}},
    };
    for (const Case& c : cases) {
        std::uint64_t total = 0;
        for (auto s : c.sizes) {
            total += s;
        }
        // The counter needs the total up front, hence the separate loop that sums the sizes first.
        ProgressCounter counter(total);
        std::vector<int> steps;
        for (auto s : c.sizes) {
            steps.push_back(counter.add(s));
        }
        EXPECT_EQ(steps, c.steps) << ::testing::PrintToString(c.sizes);
    }
}

TEST_F(ArchiverTest, ReportsProgressPerFileAsItIsRead)
{
    for (int i = 0; i < 10; ++i) {
        writeFile(root_ / ("f" + std::to_string(i)), std::string(4096, char('a' + i)));
    }
    std::vector<int> steps;
    ASSERT_TRUE(run({"-r", archive_, root_.string()}, &steps).ok());
    // The callback comes for a file even when its step count is 0, so ten files give ten values.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    steps.clear();
    fs::remove_all(root_);
    writeFile(root_ / "one", std::string(100, 'x'));
    writeFile(root_ / "two", std::string(100, 'y'));
    ASSERT_TRUE(run({archive_, root_.string()}, &steps).ok());
    // The archive still holds the first run's ten entries, but only the 200 bytes read now count:
    // after 100, the tenths 20, 40, 60 and 80 are passed, and the other five follow.
    EXPECT_EQ(steps, (std::vector<int>{4, 5}));
}

// What each hostile tree gives: the code and the path it names (relative to
// the tree), or success with the entries that stand for the links.
TEST_F(ArchiverTest, HostileTrees)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& root, const fs::path& outside)> make;
        int code;
        std::string subject;  // relative to the root, for a refusal
        std::map<std::string, std::string> links;  // link entry -> content, for success
    };
    const std::vector<Case> cases = {
        {"a link to a file outside",
         [](const fs::path& root, const fs::path& outside) { fs::create_symlink(outside / "secret", root / "leak"); },
         kArchiverLinkOutside,
         "leak",
         {}},
        {"a link to a directory outside, not descended yet refused",
         [](const fs::path& root, const fs::path& outside) { fs::create_directory_symlink(outside, root / "out"); },
         kArchiverLinkOutside,
         "out",
         {}},
        {"a relative link climbing out",
         [](const fs::path& root, const fs::path&) { fs::create_symlink("../../outside/secret", root / "sub" / "up"); },
         kArchiverLinkOutside,
         "sub/up",
         {}},
        {"a link loop",
         [](const fs::path& root, const fs::path&) {
             // Each link names the other, so neither ever resolves. A link may be created before
             // its target exists, which lets the pair be made in turn.
             fs::create_symlink("loop b", root / "loop a");
             fs::create_symlink("loop a", root / "loop b");
         },
         kArchiverLinkBroken,
         "loop a",
         {}},
        {"a dangling link",
         [](const fs::path& root, const fs::path&) { fs::create_symlink("missing", root / "gone"); },
         kArchiverLinkBroken,
         "gone",
         {}},
        {"a FIFO, refused without opening it",
         [](const fs::path& root, const fs::path&) { ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0); },
         kArchiverSpecialFile,
         "pipe",
         {}},
        {"a socket",
         [](const fs::path& root, const fs::path&) {
             // Bound by a name relative to the tree: a socket's address
             // holds 107 bytes, less than a long test directory's path.
             int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "sock");
             // The working directory belongs to the whole process, so it is put back straight
             // after bind and before the assertion, which would otherwise return with it changed.
             const fs::path here = fs::current_path();
             fs::current_path(root);
             const int bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
             fs::current_path(here);
             // Closing the descriptor leaves the socket's name in the tree, which is what the
             // archiver has to meet.
             close(s);
             ASSERT_EQ(bound, 0);
         },
         kArchiverSpecialFile,
         "sock",
         {}},
        // An unzip would install these under other names: refused by name,
        // the control characters written out.
        {"a tab in a file's name",
         [](const fs::path& root, const fs::path&) { writeFile(root / "sub" / "a\tb.txt", "t"); },
         kArchiverControlName,
         "sub/a\\tb.txt",
         {}},
        {"a line break and an escape in a directory's name",
         [](const fs::path& root, const fs::path&) { writeFile(root / "x\ny\x1b" / "f", "f"); },
         kArchiverControlName,
         "x\\ny\\x1b",
         {}},
        {"inner links: a file link is stored as its file, a directory link (even to the root) is skipped",
         [](const fs::path& root, const fs::path&) {
             // A relative target counts from the link's own directory, so this one lies inside the
             // root.
             fs::create_symlink("sub/inner.txt", root / "alias");
             // Points back at the root: a walk that followed it would come round to this link
             // again.
             fs::create_directory_symlink("..", root / "sub" / "parent");
             fs::create_directory_symlink(root / "sub", root / "sub again");
         },
         kArchiverOk,
         "",
         {{"alias", "inner"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path root = tmp.path() / "root";
        const fs::path outside = tmp.path() / "outside";
        // `sub` has to exist before make() runs, since several cases put their link or file in it.
        writeFile(root / "sub" / "inner.txt", "inner");
        writeFile(outside / "secret", "secret");
        c.make(root, outside);
        const std::string archive = tmp.str("a.zip");
        // Called without the fixture's run(), with an empty progress function and no cancel flag,
        // so this also covers a caller that passes neither.
        const ArchiverResult result = archiverEntry({"-r", archive, root.string()}, {}, nullptr);
        EXPECT_EQ(result.code, c.code);
        if (c.code != kArchiverOk) {
            // The refusal names the full path, so the case's relative subject is joined to the
            // root. For control characters it is the written-out form, a backslash and a "t" for a
            // tab, not the name on disk.
            EXPECT_EQ(result.subject, (root / c.subject).string());
            EXPECT_FALSE(fs::exists(archive));
            continue;
        }
        auto entries = zipEntries(archive);
        for (const auto& [link, content] : c.links) {
            EXPECT_EQ(entries[entryName(root / link)], content);
        }
        const std::string r = entryName(root);
        // The full list shows that "sub/parent" and "sub again" left no entry. It fits the one
        // successful case above; another one with a different tree would need its own list.
        EXPECT_EQ(zipNames(archive),
                  (std::vector<std::string>{r + "/", r + "/alias", r + "/sub/", r + "/sub/inner.txt"}));
    }
}

TEST_F(ArchiverTest, RefusesASpecialFileInTheDirectoryFormToo)
{
    makeTree();
    // The pipe has no writer, so a plain blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
    const ArchiverResult result = run({archive_, root_.string()});
    EXPECT_EQ(result.code, kArchiverSpecialFile);
    EXPECT_EQ(result.subject, (root_ / "pipe").string());
}

TEST_F(ArchiverTest, FailureOrCancelMidRunLeavesNoNewFileAndTheOldArchiveAsItWas)
{
    for (int i = 0; i < 4; ++i) {
        writeFile(root_ / ("f" + std::to_string(i)), std::string(10000, char('a' + i)));
    }
    const fs::path out = fs::path(archive_).parent_path();
    // No archive yet: a cancel after the first file leaves nothing.
    const ArchiverResult cancelled = run({"-r", archive_, root_.string()}, nullptr, [&] { cancel_ = true; });
    EXPECT_EQ(cancelled.code, kArchiverCancelled);
    // The directory must be empty, so a temporary file left behind fails the test too.
    EXPECT_EQ(listing(out), std::vector<std::string>{});
    cancel_ = false;

    // An existing archive: a cancel, then a file that shrinks while it is
    // read, keep its bytes.
    ASSERT_TRUE(run({"-r", archive_, root_.string()}).ok());
    const std::string before = test::readFile(archive_);
    // Makes the tree differ from the archive, so a run that wrongly replaced the archive would
    // change its bytes.
    writeFile(root_ / "f4", "more");
    EXPECT_EQ(run({"-r", archive_, root_.string()}, nullptr, [&] { cancel_ = true; }).code, kArchiverCancelled);
    cancel_ = false;
    // Cuts f3 from 10000 bytes to 10 from the first progress call on, while the run is under way.
    const ArchiverResult shrunk =
        run({"-r", archive_, root_.string()}, nullptr, [&] { fs::resize_file(root_ / "f3", 10); });
    EXPECT_EQ(shrunk.code, 15);  // libzip's "entry has been changed"
    EXPECT_EQ(shrunk.subject, (root_ / "f3").string());
    EXPECT_EQ(test::readFile(archive_), before);
    EXPECT_EQ(listing(out), std::vector<std::string>{"prod.zip"});
}

TEST_F(ArchiverTest, ASecondRunDuringARunIsRefused)
{
    makeTree();
    // A default result counts as ok, which lets the first callback start the inner run. Once that
    // is refused, later callbacks leave it alone.
    ArchiverResult inner;
    ASSERT_TRUE(run({"-r", archive_, root_.string()}, nullptr, [&] {
                    if (inner.ok()) {
                        // Another archive name, so the refusal comes from the run in progress and
                        // not from a clash over one file.
                        inner = archiverEntry({"-r", archive_ + "2", root_.string()}, {}, nullptr);
                    }
                }).ok());
    EXPECT_EQ(inner.code, kArchiverBusy);
    EXPECT_TRUE(run({"-r", archive_ + "3", root_.string()}).ok());  // free again afterwards
}

TEST_F(ArchiverTest, ALinkAtTheArchivesNameIsReplacedNotFollowed)
{
    makeTree();
    const fs::path victim = dir_.path() / "victim.txt";
    writeFile(victim, "keep me");
    fs::create_symlink(victim, archive_);
    ASSERT_TRUE(run({"-r", archive_, root_.string()}).ok());
    EXPECT_FALSE(fs::is_symlink(archive_));
    EXPECT_EQ(test::readFile(victim), "keep me");
    // Eight is the number of entries makeTree() gives, so the archive is complete and not just a
    // new file at that name.
    EXPECT_EQ(zipEntries(archive_).size(), 8u);
}

TEST_F(ArchiverTest, TheArchiveInsideTheTreeIsNotArchivedIntoItself)
{
    makeTree();
    const std::string inside = (root_ / "prod.zip").string();
    ASSERT_TRUE(run({"-r", inside, root_.string()}).ok());
    // The second run is the one that finds a finished archive lying in the tree it reads.
    ASSERT_TRUE(run({"-r", inside, root_.string()}).ok());
    EXPECT_EQ(zipEntries(inside).count(entryName(root_ / "prod.zip")), 0u);
}

TEST_F(ArchiverTest, KeepsTheFilesModeForTheInstaller)
{
    makeTree();
    fs::permissions(root_ / "setup.sh", fs::perms(0755));
    ASSERT_TRUE(run({"-r", archive_, root_.string()}).ok());
    int error = 0;
    zip_t* archive = zip_open(archive_.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    const zip_int64_t index = zip_name_locate(archive, entryName(root_ / "setup.sh").c_str(), 0);
    ASSERT_GE(index, 0);
    zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, &system, &attributes);
    zip_discard(archive);
    EXPECT_EQ(system, ZIP_OPSYS_UNIX);
    // For entries marked as Unix, the upper 16 bits of the attributes hold the file's mode; the
    // mask drops the file type and keeps the permission bits.
    EXPECT_EQ((attributes >> 16) & 07777, 0755u);
}

#if ZE_LIBRARIES_OPTIMIZED && !defined(__SANITIZE_ADDRESS__)
// Deflating 4 GiB takes a while: only the optimised, unsanitised build runs it.
TEST_F(ArchiverTest, SizesASparseFileOverFourGibibytesExactly)
{
    // 4294967297 bytes, one more than 32 bits can count past: a size cut to 32 bits would read as
    // 1.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 1;
    fs::create_directories(root_);
    {
        // The temporary stream closes at the end of this statement, so the byte is written out
        // before the file is resized.
        std::ofstream(root_ / "big.bin").put('\0');
    }
    // Growing the file this way leaves a hole that reads as zeros, so on a file system with sparse
    // files it takes hardly any disk space.
    fs::resize_file(root_ / "big.bin", size);
    ASSERT_TRUE(run({archive_, root_.string()}).ok());
    int error = 0;
    // ZIP_CHECKCONS has libzip check the archive's records against each other on opening, so
    // inconsistent headers fail here, before the size is compared.
    zip_t* archive = zip_open(archive_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(archive, entryName(root_ / "big.bin").c_str(), 0, &st), 0);
    zip_discard(archive);
    EXPECT_EQ(st.size, size);
}
#endif

}  // namespace
}  // namespace gant

// Tests of the settings store: parsing and lookup rules, edits that keep the
// rest of the file, safe file rewriting, the cached file query and the
// default store file of the build.
#include "zereg_store.h"
#include "ze_scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using zereg::Status;
using zereg::Store;

namespace {

// Binary mode brings "\r\n" through unchanged. A file that can't be opened reads as the empty
// string, so a comparison with non-empty text also shows that the file exists.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The stream closes when it goes out of scope, so the text is in the
// file before the caller's next query.
void WriteFile(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A private directory with CORVAN_REGISTRY pointing at a store file in it.
class StoreFile : public ::testing::Test {
protected:
    // Names the store file without creating it: a test that needs one writes it first, and the
    // tests of the missing-file cases rely on its absence.
    void SetUp() override
    {
        path_ = dir_ / "registry.ini";
        setenv(zereg::kPathVariable, path_.c_str(), 1);
    }
    // The environment belongs to the whole process, so without this a later test would inherit the
    // path of this fixture's directory.
    void TearDown() override { unsetenv(zereg::kPathVariable); }
    // Has to stay declared before dir_, whose initializer calls scratch_.Path(); members are
    // initialized in the order of declaration.
    ZeScratchDir scratch_{"zereg_test_"};
    fs::path dir_ = scratch_.Path();
    fs::path path_;
};

// The expectations below depend on the exact layout: the line that is no setting is the 13th,
// STARTLOG occurs twice under one key in different case, the section headers differ in case, one
// has a trailing backslash, and the last line alone ends in CRLF. Adding or moving a line changes
// the number BadLines() must give.
const char kSample[] = "; top comment\n"
                       "[SOFTWARE\\CORVAN]\n"
                       "CORVAN_HOME = /opt/cvn\n"
                       "Language=us\n"
                       "EMPTY =\n"
                       "\n"
                       "; product settings\n"
                       "[software\\corvan\\TUNIVAR1.2.0\\]\n"
                       "startlog = zestart.log\n"
                       "PADDED = \"  two blanks  \"\n"
                       "SEMI = X;%CORVAN_HOME%\n"
                       "STARTLOG = second.log\n"
                       "this line is not a setting\n"
                       "[SOFTWARE\\CORVAN\\DPK\\TASKS]\n"
                       "COUNT = 3\r\n";

// Get() answers an optional, so the table can tell a value that is empty ("") from one that is not
// set (nullopt).
TEST(StoreLookup, FollowsTheKeyAndNameRules)
{
    Store s = Store::Parse(kSample);
    struct Case {
        const char* key;
        const char* name;
        std::optional<std::string> want;
    } cases[] = {
        {"SOFTWARE\\CORVAN", "CORVAN_HOME", "/opt/cvn"},
        {"SOFTWARE\\CORVAN", "language", "us"},  // names compare upper-cased
        {"software\\Corvan\\", "LANGUAGE", "us"},  // keys: case and trailing backslash
        {"SOFTWARE\\\\CORVAN", "LANGUAGE", "us"},  // doubled backslash
        {"SOFTWARE\\CORVAN", "EMPTY", ""},  // an empty value is a value
        {"SOFTWARE\\CORVAN\\TUNIVAR1.2.0", "STARTLOG", "zestart.log"},  // the first occurrence counts
        {"SOFTWARE\\CORVAN\\TUNIVAR1.2.0", "padded", "  two blanks  "},
        {"SOFTWARE\\CORVAN\\TUNIVAR1.2.0", "SEMI", "X;%CORVAN_HOME%"},  // no inline comments
        {"SOFTWARE\\CORVAN\\DPK\\TASKS", "COUNT", "3"},  // CRLF line
        {"SOFTWARE\\CORVAN", "STARTLOG", std::nullopt},  // values do not inherit from sub-keys
        {"SOFTWARE\\CORVAN\\TUNIVAR1.2.0", "CORVAN_HOME", std::nullopt},
        {"SOFTWARE\\OTHER", "LANGUAGE", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Get(c.key, c.name), c.want) << c.key << " / " << c.name;
    EXPECT_EQ(s.BadLines(), std::vector<int>{13});
    // Parsing and writing back changes nothing but the line ends.
    std::string want = kSample;
    // The sample holds a single CRLF, so replacing the first match is enough to get the expected
    // text.
    want.replace(want.find("\r\n"), 2, "\n");
    EXPECT_EQ(s.Text(), want);
}

TEST(StoreLookup, LinesOutsideSectionsOrWithoutNameAreKeptButIgnored)
{
    Store s = Store::Parse("A = 1\n[]\nB = 2\n[K]\n= 3\nC = 4\n");
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(s.BadLines(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(s.Get("K", "C"), "4");
    EXPECT_FALSE(s.Get("", "A"));
    EXPECT_EQ(s.Text(), "A = 1\n[]\nB = 2\n[K]\n= 3\nC = 4\n");
}

// Key and name are given in another case than in the file. The existing line is found all the same
// and keeps its spelling "Language"; the edit brings its spacing to "name = value", while the
// other lines stay as parsed.
TEST(StoreEdit, SetRewritesOnlyItsOwnLine)
{
    Store s = Store::Parse(kSample);
    ASSERT_EQ(s.Set("software\\corvan", "language", "de"), Status::Ok);
    // Starts from the parsed text rather than from kSample, so that the changed line end of the
    // last line doesn't count as a difference.
    std::string want = Store::Parse(kSample).Text();
    // 11 is the length of "Language=us".
    want.replace(want.find("Language=us"), 11, "Language = de");
    EXPECT_EQ(s.Text(), want);
}

// Z goes directly below "X = 1", before the blank line, so "; about B" stays attached to [B]. A
// new key is set off by a blank line, except in an empty store, where the text begins with the
// header.
TEST(StoreEdit, NewValuesGoAfterTheKeysLastValueAndNewKeysAtTheEnd)
{
    Store s = Store::Parse("[A]\nX = 1\n\n; about B\n[B]\nY = 2\n");
    ASSERT_EQ(s.Set("A", "Z", "3"), Status::Ok);
    ASSERT_EQ(s.Set("C\\D", "W", "4"), Status::Ok);
    EXPECT_EQ(s.Text(), "[A]\nX = 1\nZ = 3\n\n; about B\n[B]\nY = 2\n\n[C\\D]\nW = 4\n");
    Store empty;
    ASSERT_EQ(empty.Set("K", "N", ""), Status::Ok);
    // An empty value leaves no blank after the "=", and it must read back as set but empty, not as
    // missing.
    EXPECT_EQ(empty.Text(), "[K]\nN =\n");
    EXPECT_EQ(Store::Parse(empty.Text()).Get("K", "N"), "");
}

// Each value goes through Text() and Parse(), so whatever form Set() chooses for it in the file
// has to be undone on reading. The list holds what a plain line would lose or misread: outer
// blanks, quotes that are part of the value, and text that looks like a comment, a section or an
// assignment. The 300 bytes show that the store itself takes values longer than the default area
// of QueryValue.
TEST(StoreEdit, ValuesSurviveTheRoundTrip)
{
    const std::string values[] = {"",
                                  " lead",
                                  "trail ",
                                  "\"quoted\"",
                                  "\"",
                                  "a = b",
                                  "; not a comment",
                                  "C:\\data\\",
                                  "[x]",
                                  "%CORVAN_HOME%\\bin",
                                  std::string(300, 'v')};
    Store s;
    int i = 0;
    for (const std::string& v : values)
        ASSERT_EQ(s.Set("K", "N" + std::to_string(i++), v), Status::Ok);
    Store back = Store::Parse(s.Text());
    // Restarts the count so that the names N0 to N10 meet the same values as in the first loop.
    i = 0;
    for (const std::string& v : values)
        EXPECT_EQ(back.Get("K", "N" + std::to_string(i++)), v) << v;
}

// Every refusal must leave the text untouched. The NUL case passes a length of 3, because a string
// built from the bare literal would end at the NUL and hold just "a".
TEST(StoreEdit, RefusesWhatTheFileCannotHold)
{
    struct Case {
        std::string key, name, value;
        Status want;
    } cases[] = {
        {"", "N", "v", Status::BadKey},
        {"\\\\", "N", "v", Status::BadKey},
        {"A]B", "N", "v", Status::BadKey},
        {"A\nB", "N", "v", Status::BadKey},
        {std::string(256, 'k'), "N", "v", Status::BadKey},
        {"K", "", "v", Status::BadName},
        {"K", "A=B", "v", Status::BadName},
        {"K", " N", "v", Status::BadName},
        {"K", "[N", "v", Status::BadName},
        {"K", ";N", "v", Status::BadName},
        {"K", std::string(256, 'n'), "v", Status::BadName},
        {"K", "N", "a\nb", Status::BadValue},
        {"K", "N", std::string("a\0b", 3), Status::BadValue},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, already holding K and N, so a refused value that still
        // overwrote "old" would show up in the text.
        Store s = Store::Parse("[K]\nN = old\n");
        EXPECT_EQ(s.Set(c.key, c.name, c.value), c.want) << c.key << " / " << c.name;
        EXPECT_EQ(s.Text(), "[K]\nN = old\n");
    }
    Store s;
    // The accepted side of the limits: the key is 257 characters long in all, yet passes because
    // the 255 apply to each part between backslashes, and a name may have 255 as well.
    EXPECT_EQ(s.Set(std::string(255, 'k') + "\\x", std::string(255, 'n'), "v"), Status::Ok);
}

// Removing X takes out both of its lines; if just the first went, "X = 2" would become the value.
// Removing A\B also takes A\B\C, but leaves the comment above the section and the blank line after
// it.
TEST(StoreEdit, RemovesValuesAndKeysWithTheirSubKeys)
{
    Store s = Store::Parse("[A]\nX = 1\nX = 2\nY = 3\n; note in A\n\n; about A\\B\n[A\\B]\nZ = 4\n"
                           "[A\\B\\C]\nW = 5\n\n; about D\n[D]\nV = 6\n");
    EXPECT_EQ(s.Remove("a", "x"), Status::Ok);
    EXPECT_FALSE(s.Get("A", "X"));
    EXPECT_EQ(s.Remove("A", "X"), Status::NotFound);
    EXPECT_EQ(s.RemoveKey("a\\b"), Status::Ok);
    EXPECT_EQ(s.Text(), "[A]\nY = 3\n; note in A\n\n; about A\\B\n\n; about D\n[D]\nV = 6\n");
    // Also shows that the sub-key went along, since a remaining A\B\C would still be under this
    // key.
    EXPECT_EQ(s.RemoveKey("A\\B"), Status::NotFound);
    // The empty key is refused instead of being taken as the root of all keys.
    EXPECT_EQ(s.RemoveKey(""), Status::BadKey);
}

// Keys come back in the spelling of the file but without the trailing backslash, and SubKeys()
// gives the next part alone, in order of first appearance. DPK is therefore listed under CORVAN
// though it has no section of its own, which is why HasKey() denies it.
TEST(StoreEnumerate, ListsKeysSubKeysAndValuesInFileOrder)
{
    Store s = Store::Parse(kSample);
    EXPECT_EQ(s.Keys(),
              (std::vector<std::string>{"SOFTWARE\\CORVAN", "software\\corvan\\TUNIVAR1.2.0",
                                        "SOFTWARE\\CORVAN\\DPK\\TASKS"}));
    EXPECT_EQ(s.SubKeys("SOFTWARE\\CORVAN"), (std::vector<std::string>{"TUNIVAR1.2.0", "DPK"}));
    EXPECT_EQ(s.SubKeys("SOFTWARE\\CORVAN\\DPK"), std::vector<std::string>{"TASKS"});
    // "SOFTWARE" and "software" are one key, listed once in its first spelling.
    EXPECT_EQ(s.SubKeys(""), std::vector<std::string>{"SOFTWARE"});
    EXPECT_TRUE(s.SubKeys("SOFTWARE\\CORVAN\\DPK\\TASKS").empty());
    EXPECT_TRUE(s.HasKey("software\\corvan\\tunivar1.2.0"));
    EXPECT_FALSE(s.HasKey("SOFTWARE\\CORVAN\\DPK"));  // only implied by its sub-key
    using V = std::vector<std::pair<std::string, std::string>>;
    // The second STARTLOG is left out, so the list agrees with what Get() answers.
    EXPECT_EQ(s.Values("SOFTWARE\\CORVAN\\TUNIVAR1.2.0"),
              (V{{"startlog", "zestart.log"}, {"PADDED", "  two blanks  "}, {"SEMI", "X;%CORVAN_HOME%"}}));
}

TEST_F(StoreFile, QueryReadsTheNamedFileAndAppliesTheValueArea)
{
    EXPECT_FALSE(zereg::QueryValue("K", "N"));  // no file: not set, no error
    WriteFile(path_, "[K]\nN = v\nFITS = " + std::string(254, 'x') + "\nLONG = " + std::string(255, 'x') + "\n");
    EXPECT_EQ(zereg::QueryValue("K", "n"), "v");
    EXPECT_EQ(zereg::QueryValue("K", "FITS")->size(), 254u);  // 254 bytes and the terminator fill the area
    // A value that doesn't fit is reported as not set rather than cut off: 255 bytes and the
    // terminator need 256, one more than the default area, and the next line passes just that
    // size.
    EXPECT_FALSE(zereg::QueryValue("K", "LONG"));
    EXPECT_EQ(zereg::QueryValue("K", "LONG", 256)->size(), 255u);
    // An edit of the file is seen by the next query.
    WriteFile(path_, "[K]\nN = changed\n");
    // Guards the cache: the text read for the queries above must not outlive a rewrite of the
    // file, nor its removal below.
    EXPECT_EQ(zereg::QueryValue("K", "N"), "changed");
    fs::remove(path_);
    EXPECT_FALSE(zereg::QueryValue("K", "N"));
}

// The store is replaced on each write, so the mode set here has to be carried over to the new
// file; the value 0600 differs from the one a newly created store gets.
TEST_F(StoreFile, WritesKeepCommentsPermissionsAndLeaveNoTemporaryFiles)
{
    WriteFile(path_, "; keep me\n[K]\nA = 1\n");
    chmod(path_.c_str(), 0600);
    ASSERT_EQ(zereg::SetValue("K", "B", "2"), Status::Ok);
    // "a" finds the existing A, so its line is changed in place and no second entry appears.
    ASSERT_EQ(zereg::SetValue("K", "a", "one"), Status::Ok);
    EXPECT_EQ(ReadFile(path_), "; keep me\n[K]\nA = one\nB = 2\n");
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(zereg::QueryValue("K", "A"), "one");
    EXPECT_EQ(zereg::DeleteValue("K", "B"), Status::Ok);
    std::string error;
    EXPECT_EQ(zereg::DeleteValue("K", "B", &error), Status::NotFound);
    EXPECT_EQ(error, "not found");
    EXPECT_EQ(zereg::DeleteKey("K"), Status::Ok);
    // Deleting the key takes its header too, while the comment above it stays.
    EXPECT_EQ(ReadFile(path_), "; keep me\n");
    // After all these writes the directory may hold the store and its lock file; any other name is
    // a temporary file left behind.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "registry.ini" || name == "registry.ini.lock") << name;
    }
}

TEST_F(StoreFile, AFirstWriteCreatesTheFile)
{
    ASSERT_EQ(zereg::SetValue("SOFTWARE\\CORVAN", "LANGUAGE", "us"), Status::Ok);
    EXPECT_EQ(ReadFile(path_), "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n");
    // A store created from nothing gets mode 0644, as there is no earlier file whose mode could be
    // kept.
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Putting the new file at the link's own name would turn the link into a regular file and leave
// real.ini at "A = 1", so both the link and its target are checked.
TEST_F(StoreFile, AWriteThroughALinkReplacesTheLinkedFile)
{
    fs::path real = dir_ / "real.ini";
    WriteFile(real, "[K]\nA = 1\n");
    fs::create_symlink(real, path_);
    ASSERT_EQ(zereg::SetValue("K", "A", "2"), Status::Ok);
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadFile(real), "[K]\nA = 2\n");
}

TEST_F(StoreFile, AFailedWriteReportsWhyAndChangesNothing)
{
    fs::path missing = dir_ / "no-such-dir" / "registry.ini";
    setenv(zereg::kPathVariable, missing.c_str(), 1);
    std::string error;
    EXPECT_EQ(zereg::SetValue("K", "A", "1", &error), Status::IoError);
    // The message has to name the path as well as the system's reason.
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    setenv(zereg::kPathVariable, path_.c_str(), 1);
    WriteFile(path_, "[K]\nA = 1\n");
    // The value is refused before the file is touched, although this path can be written.
    EXPECT_EQ(zereg::SetValue("K", "A", "x\ny", &error), Status::BadValue);
    EXPECT_EQ(ReadFile(path_), "[K]\nA = 1\n");

    Store s = Store::Parse("[K]\nA = 2\n");
    // Save() gets a path of its own, independent of the environment variable, and reports the same
    // kind of failure.
    EXPECT_EQ(s.Save((dir_ / "no-such-dir" / "x.ini").string(), &error), Status::IoError);
}

// Each SetValue reads the file, changes it and writes it back, so two overlapping calls without a
// lock would drop one of the edits. All names differ, and 6 threads with 15 values each must leave
// 90.
TEST_F(StoreFile, ConcurrentWritersLoseNoUpdate)
{
    constexpr int kThreads = 6, kEach = 15;
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_EQ(zereg::SetValue("K", "T" + std::to_string(t) + "_" + std::to_string(i), std::to_string(i)),
                          Status::Ok);
        });
    for (auto& th : threads)
        th.join();
    Store s;
    ASSERT_EQ(Store::Load(path_, s), Status::Ok);
    EXPECT_EQ(s.Values("K").size(), static_cast<std::size_t>(kThreads * kEach));
}

// One store reached through a link and through its real path: both
// writers take the same lock, so no update is lost; a planted link at the
// lock file's name is not followed; a store path naming a FIFO or a device
// fails at once.
TEST_F(StoreFile, SharedFilesLoseNothingAndHangNothing)
{
    fs::path real = dir_ / "real.ini";
    WriteFile(real, "[K]\n");
    fs::create_symlink(real, path_);
    constexpr int kEach = 40;
    // A second process rather than a thread, so a lock that works just inside one process wouldn't
    // be enough.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Changes the child's own copy of the environment; the parent sets its path separately
        // below.
        setenv(zereg::kPathVariable, path_.c_str(), 1);
        // The count of failures becomes the exit status. It is at most 40 and so fits the eight
        // bits that the parent can read.
        int failed = 0;
        for (int i = 0; i < kEach; ++i)
            failed += zereg::SetValue("K", "L" + std::to_string(i), "1") != Status::Ok;
        // Leaves without running the exit handlers and destructors copied from the parent, which
        // would act on the test run and its scratch directory a second time.
        _exit(failed);
    }
    setenv(zereg::kPathVariable, real.c_str(), 1);
    for (int i = 0; i < kEach; ++i)
        ASSERT_EQ(zereg::SetValue("K", "R" + std::to_string(i), "1"), Status::Ok);
    int status = 0;
    // The child has to be finished before the file is loaded, or some of its values might still be
    // on their way. 40 L names and 40 R names make 80.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Store s;
    ASSERT_EQ(Store::Load(real.string(), s), Status::Ok);
    EXPECT_EQ(s.Values("K").size(), static_cast<std::size_t>(2 * kEach));

    fs::path victim = dir_ / "victim";
    WriteFile(victim, "keep\n");
    // The writes above used this lock name, and a symlink can't be created while the name is
    // taken.
    fs::remove(real.string() + ".lock");
    fs::create_symlink(victim, real.string() + ".lock");
    std::string error;
    // The write must fail, not go on without the lock, and the file behind the link must keep its
    // text.
    EXPECT_EQ(zereg::SetValue("K", "X", "1", &error), Status::IoError);
    EXPECT_EQ(ReadFile(victim), "keep\n");

    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and reading /dev/zero has no end, so
    // both have to be turned away by file type before any read. QueryValue answers as for a
    // missing value; Load gives the reason.
    for (const std::string& bad : {fifo.string(), std::string("/dev/zero")}) {
        setenv(zereg::kPathVariable, bad.c_str(), 1);
        EXPECT_EQ(zereg::QueryValue("K", "A"), std::nullopt) << bad;
        EXPECT_EQ(Store::Load(bad, s, &error), Status::IoError) << bad;
        EXPECT_NE(error.find("regular file"), std::string::npos) << error;
    }
}

TEST(RegistryPath, AFreshBuildFindsItsOwnDefaultStore)
{
    const char* saved = std::getenv(zereg::kPathVariable);
    // Copied at once, because the pointer from getenv may no longer be valid after the environment
    // is changed.
    std::string keep = saved ? saved : "";
    unsetenv(zereg::kPathVariable);
    std::string path = zereg::RegistryPath();
    // Restored before the first assertion, since a failing ASSERT leaves the test immediately.
    if (saved)
        setenv(zereg::kPathVariable, keep.c_str(), 1);

    fs::path want = fs::path(ZE_LIB_DIR) / ".." / "etc" / "corvan" / "registry.ini";
    ASSERT_TRUE(fs::exists(want));
    // Compares the files themselves, not the spelling of their paths, so the ".." in the expected
    // path does no harm.
    EXPECT_TRUE(fs::equivalent(path, want)) << path;
    Store s;
    ASSERT_EQ(Store::Load(path, s), Status::Ok);
    EXPECT_EQ(s.Get("SOFTWARE\\CORVAN", "language"), "us");
    EXPECT_EQ(s.Get("SOFTWARE\\CORVAN", "timestamp_format"), "%m/%d/%Y %H:%M:%S");
    EXPECT_TRUE(fs::equivalent(*s.Get("SOFTWARE\\CORVAN", "cvnqel_zelib"), ZE_LIB_DIR));
    EXPECT_TRUE(s.HasKey("SOFTWARE\\CORVAN\\TUNIVAR1.2.0"));
    EXPECT_TRUE(s.BadLines().empty());
}

TEST(RegistryPath, TheVariableNamesTheStore)
{
    // The path is returned as given; no file has to exist there.
    setenv(zereg::kPathVariable, "/some/where.ini", 1);
    EXPECT_EQ(zereg::RegistryPath(), "/some/where.ini");
    // A variable that is set but empty counts as not set, so the default path is used.
    setenv(zereg::kPathVariable, "", 1);
    EXPECT_NE(zereg::RegistryPath(), "");
    unsetenv(zereg::kPathVariable);
}

}  // namespace

// File utilities: file-spec tables in the POSIX model with Windows-style
// input, ${setting} expansion and its bound, the work directory, private
// temporary files, copying, sizes, commands without a shell, timers and
// output routing; a file written beside its final name, whose failures name
// the final name and the system's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "scratch_settings.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_beside.h"
#include "zefl_file.h"
#include "zest_string.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the tests that change the process environment. Both HOME and zefl_test_dir outlive a
// test unless they are put back, and a later test in the same process would then resolve its
// directories from them.
class Files : public ScratchSettingsTest {
protected:
    void SetUp() override
    {
        ScratchSettingsTest::SetUp();
        // getenv returns a pointer into the environment that a later setenv may invalidate, so the
        // value is copied at once. The flag beside it tells a HOME that was not set from one set
        // to an empty text; TearDown needs the difference to unset it again instead of leaving it
        // empty.
        const char* home = std::getenv("HOME");
        m_home = home != nullptr ? home : "";
        m_had_home = home != nullptr;
    }
    void TearDown() override
    {
        if (m_had_home)
            setenv("HOME", m_home.c_str(), 1);
        else
            unsetenv("HOME");
        unsetenv("zefl_test_dir");
        ScratchSettingsTest::TearDown();
    }
    static std::string S(const ZEST_String& s) { return std::string(s.View()); }
    // Passes 1 as the last argument, with which the completed name need not exist. With 0, as in
    // MissingFilesAreReportedOnlyWhenAsked, the same call throws 7029 for a name without a file,
    // so the tables of made-up paths could not be used.
    static std::string Construct(const char* name, const char* spec)
    {
        ZEST_String result;
        zefl_construct_filename(result, ZEST_String(name), ZEST_String(spec), 1);
        return S(result);
    }
    // Status of the ZEEX_Exception f throws; -1 when none.
    template <typename F>
    static long StatusOf(F f)
    {
        // An exception of another type is not caught here and fails the test by itself. A call
        // that returns normally gives -1, so a comparison with an expected status also proves that
        // something was thrown.
        try {
            f();
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return -1;
    }

    std::string m_home;
    bool m_had_home = false;
};

TEST_F(Files, SpecPartsAcceptPosixAndWindowsStyleInput)
{
    // The last dot starts the extension, so "a.b.c" gives "a.b" and ".c", while ".profile" is an
    // extension with an empty name. The directory keeps its closing separator, whichever of the
    // two it is. A drive has to be a letter: "D:" is one, but "1:x" stays a name.
    struct Case {
        const char* spec;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\KB\\rules.krl", "C:", "\\KB\\", "rules", ".krl"},
        {"/home/u/rules.krl", "", "/home/u/", "rules", ".krl"},
        {"a.b.c", "", "", "a.b", ".c"},
        {"dir/sub\\name", "", "dir/sub\\", "name", ""},
        {".profile", "", "", "", ".profile"},
        {"", "", "", "", ""},
        {"D:", "D:", "", "", ""},
        {"1:x", "", "", "1:x", ""},
    };
    for (const Case& c : cases) {
        ZEST_String drive, dir, name, ext;
        zefl_parse_filespec(ZEST_String(c.spec), drive, dir, name, ext);
        EXPECT_EQ(S(drive), c.drive) << c.spec;
        EXPECT_EQ(S(dir), c.dir) << c.spec;
        EXPECT_EQ(S(name), c.name) << c.spec;
        EXPECT_EQ(S(ext), c.ext) << c.spec;
    }

    ZEST_String r;
    // The part is chosen by a word whose case and trailing blanks do not matter: "type  " gives
    // ".krl" and "Device" gives "C:". A word that is not known, such as "EXT", gives an empty text
    // and no error.
    EXPECT_EQ(S(zefl_extract_filename(r, ZEST_String("C:\\KB\\rules.krl"), ZEST_String("type  "))), ".krl");
    EXPECT_EQ(S(zefl_extract_filename(r, ZEST_String("C:\\KB\\rules.krl"), ZEST_String("Device"))), "C:");
    EXPECT_EQ(S(zefl_extract_filename(r, ZEST_String("/a/b.c"), ZEST_String("DIRECTORY"))), "/a/");
    EXPECT_EQ(S(zefl_extract_filename(r, ZEST_String("/a/b.c"), ZEST_String("name"))), "b");
    EXPECT_EQ(S(zefl_extract_filename(r, ZEST_String("/a/b.c"), ZEST_String("EXT"))), "");
}

TEST_F(Files, ConstructedNamesArePosixPaths)
{
    // The name's own parts win and the spec fills the gaps: "other.txt" keeps ".txt" against
    // "/kb/default.krl" but takes "/kb/". The drive is dropped and backslashes become slashes, so
    // "rules" with "C:\KB\*.krl" ends as "/KB/rules.krl". Blanks around either text are ignored. A
    // spec without a dot, "/d/ext", supplies no extension.
    struct Case {
        const char* name;
        const char* spec;
        const char* result;
    } cases[] = {
        {"rules", "C:\\KB\\*.krl", "/KB/rules.krl"},
        {"a.b", "\\x\\*.*", "/x/a.b"},
        {"  rules  ", " /kb/default.krl ", "/kb/rules.krl"},
        {"other.txt", "/kb/default.krl", "/kb/other.txt"},
        {"/abs/r", "/kb/*.krl", "/abs/r.krl"},
        {"sub\\r", "", "sub/r"},
        {"con", "/kb/*.krl", "con"},
        {"", "/kb/d.krl", "/kb/d.krl"},
        {"x", "/d/ext", "/d/x"},
        {"x", "*.krl", "x.krl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Construct(c.name, c.spec), c.result) << c.name << " | " << c.spec;

    ZEST_String r;
    // Here the last argument overrides the one before it, part by part: ".log" replaces only the
    // extension and "/c/" only the directory. "D:" carries nothing but a drive, which the result
    // never shows, so the path is otherwise that of the source.
    EXPECT_EQ(S(zefl_copy_filespec(r, ZEST_String("C:\\A\\b.txt"), ZEST_String(".log"))), "/A/b.log");
    EXPECT_EQ(S(zefl_copy_filespec(r, ZEST_String("C:\\A\\b.txt"), ZEST_String("D:"))), "/A/b.txt");
    EXPECT_EQ(S(zefl_copy_filespec(r, ZEST_String("/a/b.txt"), ZEST_String("/c/"))), "/c/b.txt");
}

TEST_F(Files, MissingFilesAreReportedOnlyWhenAsked)
{
    std::string existing = WriteFile("here.txt", "x");
    ZEST_String r;
    zefl_construct_filename(r, ZEST_String(existing.c_str()), ZEST_String(""), 0);
    EXPECT_EQ(S(r), existing);
    std::string missing = (m_dir / "gone.txt").string();
    // "gone" takes its directory and ".txt" from the spec, so the path looked for is gone.txt in
    // the scratch directory. The message's first argument must be that completed path and not the
    // short name the caller gave.
    EXPECT_EQ(
        StatusOf([&] { zefl_construct_filename(r, ZEST_String("gone"), ZEST_String((m_dir / "x.txt").c_str()), 0); }),
        7029);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(S(ZEMM_Message::Pending(0)->Arg(0)), missing);
}

TEST_F(Files, SettingReferencesExpandBoundedly)
{
    // The stored names are in capitals and the references below in small letters, so the lookup
    // has to ignore case. NESTED needs a second round of expansion, and LOOP refers to itself and
    // would never finish without a bound.
    Store("CVNQEL_ZELIB = C:\\LIB\nNESTED = ${cvnqel_zelib}sub\nLOOP = ${loop}x\nEMPTY =\n");
    setenv("zefl_test_dir", "/env/dir/", 1);
    // A value that is not empty gets a closing slash unless it has one: "C:\LIB" before "ze" gives
    // "C:\LIB/ze", while "/env/dir/" stays as it is. For "${nested}/f" the inner value becomes
    // "C:\LIB/sub", a slash is added, and the text's own slash follows, hence the two in the
    // result. An empty value adds no slash, so "a${empty}b" is "ab". Unclosed references and those
    // after a doubled dollar sign stay as written.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"${cvnqel_zelib}ze", "C:\\LIB/ze"},
        {"${nested}/f", "C:\\LIB/sub//f"},
        {"${zefl_test_dir}f", "/env/dir/f"},
        {"a${empty}b", "ab"},
        {"cost $5", "cost $5"},
        {"end$", "end$"},
        {"${unclosed", "${unclosed"},
        {"$${cvnqel_zelib}", "$${cvnqel_zelib}"},
    };
    for (const Case& c : cases) {
        // The expansion works on the variable itself and returns it, so every case needs a fresh
        // one. That is also why the loop case below checks the variable after the exception.
        ZEST_String t(c.text);
        EXPECT_EQ(S(zefl_expand_settings(t)), c.result) << c.text;
    }
    // The reference is expanded before the name is split into parts: "C:\LIB/rules" then loses its
    // drive and gets its separators turned, and the spec adds the extension.
    EXPECT_EQ(Construct("${cvnqel_zelib}rules", "*.krl"), "/LIB/rules.krl");

    ZEST_String loop("${loop}");
    EXPECT_EQ(StatusOf([&] { zefl_expand_settings(loop); }), 7170);
    EXPECT_EQ(S(loop), "${loop}") << "the text is unchanged after a loop";
    EXPECT_EQ(PendingIds(), std::vector<long>{7170});
}

TEST_F(Files, WorkDirectoryIsAnExistingWritableDirectoryNeverAPathList)
{
    ZEST_String dir;
    Store("SCRATCH_PATH = " + m_dir.string() + "\n");
    EXPECT_EQ(S(zefl_work_directory(dir)), m_dir.string() + "/");

    // With a SCRATCH_PATH that does not exist the next candidate is HOME, which is pointed at a
    // directory made for this test so that the result can be predicted.
    Store("SCRATCH_PATH = " + (m_dir / "does-not-exist").string() + "\n");
    fs::create_directory(m_dir / "home");
    setenv("HOME", (m_dir / "home").c_str(), 1);
    EXPECT_EQ(S(zefl_work_directory(dir)), (m_dir / "home").string() + "/");

    // Now HOME exists but is a plain file, so neither candidate will do. What is chosen instead
    // depends on the machine; the test therefore asks only that it is an existing directory and
    // not the file with a slash added.
    std::string file = WriteFile("plain-file", "x");
    setenv("HOME", file.c_str(), 1);
    std::string tmp(S(zefl_work_directory(dir)));
    EXPECT_NE(tmp, file + "/");
    struct stat st;
    ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Files, TemporaryFilesAreCreatedPrivatelyAndRemoved)
{
    Store("SCRATCH_PATH = " + m_dir.string() + "/\n");
    std::set<std::string> names;
    std::string privateDir;
    for (int i = 0; i < 3; ++i) {
        ZEST_String name;
        zefl_mktemp(name, ZEST_String(""));
        std::string n = S(name);
        // Each file is unlinked at the end of its round, so a repeated name would not collide with
        // a file on disk. The set is what finds a repeat.
        EXPECT_TRUE(names.insert(n).second) << n;
        struct stat st;
        // lstat does not follow links, so a symbolic link under the returned name would fail the
        // S_ISREG check instead of passing as its target.
        ASSERT_EQ(::lstat(n.c_str(), &st), 0) << "the file exists when its name is returned";
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        fs::path parent = fs::path(n).parent_path();
        // The files lie one level below the work directory, in a private directory of mode 0700.
        // The modes are masked with 0777 because st_mode also holds the file type.
        EXPECT_EQ(parent.parent_path(), m_dir);
        ASSERT_EQ(::stat(parent.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(fs::path(n).filename().string().rfind("zetmp", 0), 0u);
        EXPECT_EQ(fs::path(n).extension(), ".tmp");
        // Remembered for the mask case at the end, which has to land in the same directory: one
        // process goes on using the private directory it made first.
        privateDir = parent.string();
        ::unlink(n.c_str());
    }

    Store("SCRATCH_PATH = " + m_dir.string() + "\nTEMPFILE_MASK = toc%1\n");
    // Declared outside the block because the name is still needed after the holder is gone, to see
    // that its destructor removed the file.
    std::string kept;
    {
        ZEFL_TempFile t(ZEST_String(".toc"));
        kept = S(t.Name());
        EXPECT_EQ(fs::path(kept).filename().string().rfind("toc", 0), 0u);
        EXPECT_EQ(fs::path(kept).extension(), ".toc") << "the default spec gives the extension";
        EXPECT_TRUE(fs::exists(kept));
    }
    EXPECT_FALSE(fs::exists(kept)) << "removed with its holder";

    // Taken literally, this mask would put the file one level up, in the work directory itself.
    // The default "zetmp" prefix shows that the whole mask was given up, not just its "../" part.
    Store("SCRATCH_PATH = " + m_dir.string() + "\nTEMPFILE_MASK = ../escape%1\n");
    ZEST_String name;
    zefl_mktemp(name, ZEST_String(""));
    EXPECT_EQ(fs::path(S(name)).parent_path().string(), privateDir)
        << "a mask that leaves the private directory is replaced";
    EXPECT_EQ(fs::path(S(name)).filename().string().rfind("zetmp", 0), 0u);
}

// A child process that makes its private directory in the work directory,
// then ends with SIGKILL (kill) or _exit (the exit function does not run
// either way). Its process id, reaped.
pid_t ChildMakingATempFile(bool kill)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // No exception may leave the child: it would unwind into the child's copy of the test
        // runner, which would go on running tests next to the parent. The exit code 1 carries the
        // failure to the check in the parent instead.
        try {
            ZEST_String name;
            zefl_mktemp(name, ZEST_String(""));
        } catch (...) {
            _exit(1);
        }
        if (kill)
            raise(SIGKILL);
        _exit(0);
    }
    // The wait does more than fetch the status. Until it is reaped, an ended child still occupies
    // its process id and would look alive to a check of that id.
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (kill)
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return pid;
}

// What a killed process left of its private directory goes with the next
// process that makes one there; a live process's directory, a file or a link
// of such a name, another user's directory, names of another form and the
// directories of the older form without a process id, unless empty and more
// than a day old, stay.
TEST_F(Files, TheNextProcessRemovesTheTemporaryDirectoryAKilledOneLeft)
{
    Store("SCRATCH_PATH = " + m_dir.string() + "/\n");
    // Collects names with this prefix only, which leaves out other entries of the scratch
    // directory such as "target".
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(m_dir))
            if (e.path().filename().string().starts_with("zetmp-"))
                found.insert(e.path().filename().string());
        return found;
    };
    // The directory is called "zetmp-", the process id, a dash and a suffix that cannot be
    // foretold, so the test compares the beginning and relies on there being exactly one entry.
    const std::string killed = "zetmp-" + std::to_string(ChildMakingATempFile(true)) + "-";
    const std::set<std::string> left = names();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left.begin()->starts_with(killed)) << *left.begin();
    ASSERT_FALSE(fs::is_empty(m_dir / *left.begin())) << "the killed process's file is still there";

    // A process id that no process has any more.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = "zetmp-" + std::to_string(gone) + "-";
    const std::string live = "zetmp-" + std::to_string(getpid()) + "-";
    // The link made below under a dead process's name points here. A removal that followed links
    // would delete the file inside, which is read again at the end.
    fs::create_directory(m_dir / "target");
    const std::string secret = WriteFile("target/secret", "kept");
    const auto directory = [&](const std::string& name, bool full, int days) {
        fs::create_directory(m_dir / name);
        if (full)
            WriteFile(name + "/file", "x");
        // The time is set last because creating the file inside updates the directory's
        // modification time; the other way round, a full directory would never look old.
        fs::last_write_time(m_dir / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
    };
    directory(live + "Live01", true, 0);
    WriteFile(dead + "File01", "a file");
    fs::create_directory_symlink(m_dir / "target", m_dir / (dead + "Link01"));
    // Names of another form, empty and old: neither rule takes them.
    const std::vector<std::string> otherForms = {dead + "Short", dead + "Long001", "zetmp-0-Zero01",
                                                 "zetmp-x" + dead.substr(6) + "Bad001", dead};
    // The first two suffixes have five and seven characters where six are expected, then come a
    // process id of 0, a letter before the id (substr(6) cuts off "zetmp-") and no suffix at all.
    // Two days of age make sure that their form, and not their youth, keeps them.
    for (const std::string& name : otherForms)
        directory(name, false, 2);
    // Of these three only the first is both empty and old enough to go. Each of the others breaks
    // one of the two conditions.
    directory("zetmp-Old001", false, 2);
    directory("zetmp-Old002", false, 0);
    directory("zetmp-Old003", true, 2);
    // The killed child's directory and "zetmp-Old001" are left out on purpose. Comparing whole
    // sets then shows both that these two went and that nothing else did.
    std::set<std::string> kept(otherForms.begin(), otherForms.end());
    kept.insert({live + "Live01", dead + "File01", dead + "Link01", "zetmp-Old002", "zetmp-Old003"});
    // Giving a directory to another user normally takes root, so the case of a foreign owner is
    // tested only when the tests run as root.
    if (geteuid() == 0) {
        directory(dead + "Other1", true, 2);
        ASSERT_EQ(chown((m_dir / (dead + "Other1")).c_str(), 65534, 65534), 0);
        kept.insert(dead + "Other1");
    }

    // This child starts the removal when it makes its own directory. It ends by _exit, so that
    // directory stays too and has to be taken out of the set before the comparison.
    const std::string next = "zetmp-" + std::to_string(ChildMakingATempFile(false)) + "-";
    std::set<std::string> after = names();
    const auto own =
        std::find_if(after.begin(), after.end(), [&](const std::string& n) { return n.starts_with(next); });
    ASSERT_NE(own, after.end()) << "the next process's own directory";
    after.erase(own);
    EXPECT_EQ(after, kept);
    EXPECT_EQ(ReadFile(secret), "kept");
    EXPECT_EQ(ReadFile((m_dir / (dead + "File01")).string()), "a file");
    EXPECT_FALSE(fs::is_empty(m_dir / (live + "Live01")));
}

TEST_F(Files, CopyAppendSizeAndErrors)
{
    std::string src = WriteFile("src.txt", "line 1\nline 2\n");
    std::string dst = WriteFile("dst.txt", "old\n");
    ZEST_String target(dst.c_str());
    zefl_copy_file(target, ZEST_String(src.c_str()), 1);
    EXPECT_EQ(ReadFile(dst), "old\nline 1\nline 2\n");
    zefl_copy_file(target, ZEST_String(src.c_str()), 0);
    EXPECT_EQ(ReadFile(dst), "line 1\nline 2\n");
    EXPECT_EQ(zefl_file_size(ZEST_String(dst.c_str())), 14u);

    std::string big(100000, 'x');
    std::string bigSrc = WriteFile("big.txt", big);
    zefl_copy_file(target, ZEST_String(bigSrc.c_str()), 0);
    EXPECT_EQ(ReadFile(dst), big);

    EXPECT_EQ(StatusOf([&] { zefl_copy_file(target, ZEST_String((m_dir / "none").c_str()), 0); }), 7029);
    EXPECT_EQ(ReadFile(dst), big) << "a missing source leaves the target alone";
    // Appending a file to itself could read back what it has just written and never reach an end.
    // It is refused with 7172 before the target changes.
    EXPECT_EQ(StatusOf([&] { zefl_copy_file(target, ZEST_String(dst.c_str()), 1); }), 7172);
    EXPECT_EQ(ReadFile(dst), big);
    ZEST_String intoDir(m_dir.c_str());
    EXPECT_NE(StatusOf([&] { zefl_copy_file(intoDir, ZEST_String(src.c_str()), 0); }), -1);
    EXPECT_EQ(StatusOf([&] { zefl_file_size(ZEST_String((m_dir / "none").c_str())); }), 7029);
    // One message for each failure, in the order of the calls. The copy onto a directory was only
    // checked for throwing; its exact message, the one for EISDIR, is checked here.
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7172, zemm_errno_to_message(EISDIR), 7029}));
}

TEST_F(Files, CommandsRunWithoutAShellAndReportTheirStatus)
{
    // Quotes group words as in a shell, so sh gets "exit 3" as a single argument. In the fourth
    // call the word after the script becomes its $0, and the test succeeds only if "a b" arrived
    // in one piece. A command ended by a signal gives 128 plus its number, 143 for SIGTERM.
    EXPECT_EQ(zefl_spawn(ZEST_String("sh -c 'exit 3'")), 3);
    EXPECT_EQ(zefl_spawn(ZEST_String("true")), 0);
    EXPECT_EQ(zefl_spawn(ZEST_String("")), 0);
    EXPECT_EQ(zefl_spawn(ZEST_String("sh -c 'test \"$0\" = \"a b\"' \"a b\"")), 0);
    EXPECT_EQ(zefl_spawn(ZEST_String("sh -c 'kill -TERM $$'")), 128 + 15);

    std::string marker = (m_dir / "marker").string();
    zefl_spawn(ZEST_String(("true ; touch " + marker).c_str()));
    EXPECT_FALSE(fs::exists(marker)) << "a semicolon is an argument, not a command separator";
    // In this form each element is one argument and nothing is split. The file appearing now also
    // shows that the path was writable before, so its absence above came from the missing shell.
    zefl_spawn(std::vector<ZEST_String>{ZEST_String("touch"), ZEST_String(marker.c_str())});
    EXPECT_TRUE(fs::exists(marker));

    EXPECT_EQ(zefl_spawn(ZEST_String("zefl-no-such-command-here")), 127);
    // Only the command that could not be started leaves a message. The exit status 3 and the one
    // ended by a signal are ordinary results.
    EXPECT_EQ(PendingIds(), std::vector<long>{7171});
}

TEST_F(Files, TimersNestTenDeepAndPrintToTheDumpFile)
{
    std::string dumpPath = (m_dir / "dump.txt").string();
    FILE* dump = std::fopen(dumpPath.c_str(), "w");
    ASSERT_NE(dump, nullptr);
    FILE* previous = zefl_set_dump(dump);
    // Ten timers are the limit. The refused eleventh must not disturb them: one call for "inner"
    // and nine more end them all, the latest first, and the call after those finds none and fails
    // with 7039 as well.
    for (int i = 0; i < 10; ++i)
        zefl_start_stats(ZEST_String(i == 9 ? "inner" : ""));
    EXPECT_EQ(StatusOf([] { zefl_start_stats(ZEST_String("eleventh")); }), 7039);
    zefl_show_stats(ZEST_String("inner"));
    for (int i = 0; i < 9; ++i)
        zefl_show_stats(ZEST_String(""));
    EXPECT_EQ(StatusOf([] { zefl_show_stats(ZEST_String("")); }), 7039);
    zefl_print_error(ZEST_String("error %1\n"), ZEST_Arg(7L));
    // The former dump file is put back before this one is closed, so that no later output goes to
    // a closed stream.
    EXPECT_EQ(zefl_set_dump(previous), dump);
    std::fclose(dump);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7039, 7039}));

    std::string text = ReadFile(dumpPath);
    // rfind with position 0 tests the beginning of the text. The nine timers without a title
    // printed nothing at their start, so the first "inner" comes from the tenth start and the
    // second from its end.
    EXPECT_EQ(text.rfind("inner\n\ninner\nElapsed: ", 0), 0u) << text;
    EXPECT_THAT(text,
                ::testing::ContainsRegex("^inner\n\ninner\nElapsed: [0-9]+\\.[0-9][0-9]   "
                                         "CPU: [0-9]+\\.[0-9][0-9]\n"));
    EXPECT_NE(text.find("error 7\n"), std::string::npos);
}

// The handlers below are lambdas without captures, so they collect what they get in these globals.
std::string g_written;
std::string g_errors;

TEST_F(Files, OutputGoesToTheInstalledChannelUnlessADumpFileIsSet)
{
    g_written.clear();
    g_errors.clear();
    zefl_set_output([](const ZEST_String& t) { g_written += t.View(); },
                    [](const ZEST_String& t) { g_errors += t.View(); });
    zefl_printf(ZEST_String("%1 + %2\n"), ZEST_Arg(1L), ZEST_Arg(2L));
    // A number instead of a text prints the message of that number, so the expected output is
    // built with Format from the same number.
    zefl_printf(7039L);
    zefl_print_error(ZEST_String("bad"));
    zefl_set_output(nullptr, nullptr);
    ZEST_String message;
    message.Format(7039);
    EXPECT_EQ(g_written, "1 + 2\n" + S(message));
    EXPECT_EQ(g_errors, "bad");

    EXPECT_EQ(zefl_char_code("A"), 'A');
    // The first character is decoded from UTF-8 and the rest ignored: C3 A9 gives 3 times 64 plus
    // 0x29, which is 0xE9. An empty text gives 0.
    EXPECT_EQ(zefl_char_code("\xC3\xA9t\xC3\xA9"), 0xE9);
    EXPECT_EQ(zefl_char_code(""), 0);
}

}  // namespace

namespace {

// Messages are compared here as complete texts, so their number, order and wording all count.
// Reading them does not remove them, hence the purge between cases.
class Beside : public ScratchSettingsTest {
protected:
    // The texts of the pending messages, one a line.
    static std::string PendingTexts()
    {
        std::string texts;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            texts += S(ZEMM_Message::Pending(i)->Message()) + "\n";
        return texts;
    }
};

TEST_F(Beside, SystemErrorsSayTheirReason)
{
    // Errors without a message of their own, such as EROFS and ENOTDIR, share the general one with
    // the system's reason added; ENOSPC and EACCES have specific texts that need none.
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EROFS, "Input or output error on /d/r.lis: Read-only file system.\n"},
        {ENOTDIR, "Input or output error on /d/r.lis: Not a directory.\n"},
        {ENOSPC, "No space left on the device for /d/r.lis.\n"},
        {EACCES, "Permission denied for /d/r.lis.\n"},
    };
    for (const auto& c : cases) {
        ZEMM_Message::Purge();
        EXPECT_EQ(zemm_signal_errno(c.error, ZEST_String("/d/r.lis")), zemm_errno_to_message(c.error));
        EXPECT_EQ(PendingTexts(), c.text) << c.error;
    }
}

// The temporary file cannot be made (here: the "directory" is a file): the
// message names the chosen file and says why.
TEST_F(Beside, AFileThatCannotBeMadeIsNamedAsChosen)
{
    // Nothing can be created below a plain file, not even by root, whereas a directory without
    // write permission would not stop root.
    const std::string notDirectory = WriteFile("plain", "x");
    const std::string chosen = notDirectory + "/report.lis";
    try {
        ZEFL_BesideFile file(chosen);
        FAIL() << "made " << file.Path();
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7003);
    }
    EXPECT_EQ(PendingTexts(), "Input or output error on " + chosen + ": Not a directory.\n");
}

// A writer that fails: its messages name the chosen file; nothing is left
// behind. One that succeeds is published under the chosen name.
TEST_F(Beside, AFailedWriteNamesTheChosenFileAndLeavesNothing)
{
    const std::string chosen = (m_dir / "report.lis").string();
    {
        ZEFL_BesideFile file(chosen);
        // The writer is given the temporary name and uses it in its messages. One is signalled
        // before the throw and the other holds the name twice, so the replacement has to reach
        // earlier messages and repeated occurrences.
        EXPECT_THROW(file.Write([](const std::string& temp) {
            zemm_signal(7021, ZEST_String(temp.c_str()));
            zeex_signal_throw<ZEEX_FileError>(7003, ZEST_String((temp + " and " + temp).c_str()), "why");
        }),
                     ZEEX_FileError);
    }
    EXPECT_EQ(PendingTexts(),
              "No space left on the device for " + chosen + ".\nInput or output error on " + chosen + " and " + chosen +
                  ": why.\n");
    EXPECT_FALSE(fs::exists(chosen));
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".zefl-", 0), std::string::npos) << entry.path();

    ZEMM_Message::Purge();
    ZEFL_BesideFile file(chosen);
    // The temporary file exists before the writer runs, so a writer that writes nothing still
    // leaves an empty file to publish.
    file.Write([](const std::string& temp) { ASSERT_TRUE(fs::exists(temp)); });
    file.Publish(false);
    EXPECT_TRUE(fs::is_regular_file(chosen));
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

// A writer killed before it removed its temporary file leaves it behind:
// the next one made in that directory removes the files no process holds
// (a dead writer's, one without a process in its name untouched for a
// minute) and leaves those of live writers (locked, or of a live process)
// and every other file (was: kept for good).
TEST_F(Beside, TheNextWriterRemovesTheTemporaryFilesOfKilledWriters)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = ".zefl-" + std::to_string(child) + "-a1b2c3.tmp";
    // The parent process is certainly another one and normally alive. Nobody holds a lock on this
    // file, so only the process id in its name can keep it.
    const std::string alive = ".zefl-" + std::to_string(::getppid()) + "-d4e5f6.tmp";
    for (const std::string& name : {dead, alive, std::string(".zefl-OLDONE.tmp"), std::string(".zefl-NEWONE.tmp"),
                                    std::string(".zefl-notes.txt"), std::string("plain.tmp")})
        WriteFile(name, "x");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time(m_dir / ".zefl-OLDONE.tmp", old);
    std::filesystem::last_write_time(m_dir / dead, old);
    // Stays in scope while the next one is made, so its file belongs to a live writer and must
    // survive. The removal happens on construction; nothing is written in this test.
    const ZEFL_BesideFile writing((m_dir / "busy.lis").string());
    ZEFL_BesideFile next((m_dir / "next.lis").string());
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        left.insert(entry.path().filename().string());
    const std::string own = std::filesystem::path(writing.Path()).filename().string();
    const std::string mine = std::filesystem::path(next.Path()).filename().string();
    left.erase("registry.ini");  // the fixture's own
    EXPECT_EQ(left, (std::set<std::string>{alive, ".zefl-NEWONE.tmp", ".zefl-notes.txt", "plain.tmp", own, mine}));
    EXPECT_EQ(own.rfind(".zefl-" + std::to_string(::getpid()) + "-", 0), 0u) << own;
}

}  // namespace

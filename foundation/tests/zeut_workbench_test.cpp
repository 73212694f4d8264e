// Workbench: the start log and its failures, the cancel stack and disable
// count, progress and refresh with the cancel warning, the interrupt handler
// that only records, exit callbacks, and resource libraries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scratch_settings.h"
#include "zeex_exception.h"
#include "zenl_context.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> g_calls;
std::vector<std::string> g_progress;
int g_refreshes = 0;

template <int N>
void Callback()
{
    g_calls.push_back(N);
}

class Workbench : public ScratchSettingsTest {
protected:
    void SetUp() override
    {
        ScratchSettingsTest::SetUp();
        Reset();
        unsetenv("cvnqel_zelib");
        unsetenv("startlog");
        unsetenv("debug_flags");
        m_log = (m_dir / "start.log").string();
    }
    void TearDown() override
    {
        Reset();
        ScratchSettingsTest::TearDown();
    }
    static void Reset()
    {
        for (int i = 0; i < ZEUT_MAX_CTRLC_CALLBACKS + 5; ++i) {
            zeut_restore_ctrlc_callback();
            zeut_enable_ctrl_c();
        }
        zeut_poll_ctrl_c();
        zeut_clear_ctrl_c();
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
        g_calls.clear();
        g_progress.clear();
        g_refreshes = 0;
    }
    static std::string Message(long id, const char* arg = nullptr)
    {
        ZEST_String s;
        if (arg != nullptr)
            s.Format(id, ZEST_Arg(arg));
        else
            s.Format(id);
        return std::string(s.View());
    }
    // Status of the ZEEX_Warning 7011 (or other exception) f throws; -1: none.
    template <typename F>
    static long StatusOf(F f)
    {
        try {
            f();
        } catch (const ZEEX_Warning& w) {
            return w.Status();
        } catch (const ZEEX_Exception& e) {
            return -e.Status();
        }
        return -1;
    }

    std::string m_log;
};

TEST_F(Workbench, StartUpWritesTheLogAndRegistersTheProduct)
{
    Store("STARTLOG = " + m_log + "\nCVNQEL_ZELIB = " + m_dir.string() + "\nDEBUG_FLAGS = IV\n");
    zeut_init_workbench(ZEST_String("TUNIVAR"));
    EXPECT_EQ(std::string(zeut_product_subkey().View()), "TUNIVAR1.2.0");
    EXPECT_EQ(std::string(zeut_get_environment()->product_key.View()), "TUNIVAR1.2.0");
    EXPECT_EQ(std::string(zeut_library_directory().View()), m_dir.string() + "/");
    EXPECT_EQ(zeut_debug_flag_is_set('I'), 1);
    EXPECT_EQ(zeut_debug_flag_is_set('V'), 1);
    EXPECT_EQ(zeut_debug_flag_is_set('T'), 0);
    EXPECT_EQ(zeut_debug_flag_is_set('i'), 0);
    EXPECT_EQ(zeut_installed(ZEST_String("ZE")), 1);
    ASSERT_NE(zeut_last_product(), nullptr);
    EXPECT_EQ(std::string(zeut_last_product()->display.View()), "Corvan Tunivar");

    std::string log = ReadFile(m_log);
    std::vector<std::string> expected = {Message(7145),
                                         Message(7146),
                                         Message(7145),
                                         "",
                                         "",  // computer line checked below
                                         Message(7148),
                                         Message(7149),
                                         Message(7151, (m_dir.string() + "/").c_str()),
                                         Message(7152),
                                         Message(7155)};
    std::size_t at = 0;
    for (const std::string& line : expected) {
        if (line.empty())
            continue;
        std::size_t found = log.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << log;
        at = found + line.size();
    }
    EXPECT_NE(log.find(Message(7145) + "\n\n"), std::string::npos) << "a blank line after the title";
    EXPECT_NE(log.find(Message(7147, "").substr(0, 5)), std::string::npos);

    // Starting again replaces the log and does not register the product twice.
    zeut_init_workbench(ZEST_String("TUNIVAR"));
    EXPECT_EQ(ReadFile(m_log), log);
    EXPECT_EQ(zeut_get_environment()->products[1], nullptr);
}

TEST_F(Workbench, AnEmptyLibraryDirectoryFailsStartUpWith7026)
{
    Store("STARTLOG = " + m_log + "\n");
    ZEMM_Message::InitSignal(7020);  // a pending message goes into the log
    long status = 0;
    try {
        zeut_init_workbench(ZEST_String("TUNIVAR"));
    } catch (const ZEEX_Error& e) {
        status = e.Status();
    }
    EXPECT_EQ(status, 7026);
    std::string log = ReadFile(m_log);
    std::size_t a = log.find(Message(7150) + "\n");
    std::size_t b = log.find(Message(7153) + "\n");
    std::size_t c = log.find(Message(7020) + "\n");
    std::size_t d = log.find(Message(7154) + "\n");
    ASSERT_NE(a, std::string::npos) << log;
    ASSERT_NE(d, std::string::npos) << log;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_EQ(log.find(Message(7155)), std::string::npos);
    EXPECT_EQ(PendingIds(), std::vector<long>{7020}) << "pending messages stay for the caller";
}

using WorkbenchDeathTest = Workbench;

TEST_F(WorkbenchDeathTest, AStartLogThatCannotBeCreatedEndsTheProcessWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Store("STARTLOG = " + (m_dir / "no-such-dir" / "start.log").string() + "\n");
    EXPECT_EXIT(zeut_init_workbench(ZEST_String("TUNIVAR")), ::testing::ExitedWithCode(1),
                "start log .*no-such-dir.*: No such file or directory");
    EXPECT_EXIT(
        zeut_init_workbench(ZEST_String("TUNIVAR"),
                            [](const ZEST_String& text) { std::fprintf(stderr, "callback got: %s", text.Text()); }),
        ::testing::ExitedWithCode(1), "callback got: .*no-such-dir");
}

// The start log is written into a file of this user's own only: a symbolic
// link at its name (to a file of the user's, which would be overwritten), a
// second name of another file and a FIFO are refused with 7820, their
// targets untouched; a log others could read is written anew owner-only,
// as is a new one under a lax umask.
TEST_F(WorkbenchDeathTest, TheStartLogIsNeverWrittenThroughALinkAndIsTheOwnersAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string victim = (m_dir / "victim").string();
    std::ofstream(victim) << "keep me\n";
    const struct {
        const char* name;
        std::function<void(const std::string&)> plant;
    } refused[] = {
        {"symlink", [&](const std::string& log) { fs::create_symlink(victim, log); }},
        {"hardlink", [&](const std::string& log) { fs::create_hard_link(victim, log); }},
        {"fifo", [&](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string log = (m_dir / (std::string(c.name) + ".log")).string();
        c.plant(log);
        Store("STARTLOG = " + log + "\nCVNQEL_ZELIB = " + m_dir.string() + "\n");
        EXPECT_EXIT(zeut_init_workbench(ZEST_String("TUNIVAR")), ::testing::ExitedWithCode(1),
                    "start log .*" + std::string(c.name) + "\\.log: it is a symbolic link");
        EXPECT_EQ(ReadFile(victim), "keep me\n");
    }
    const std::string shared = (m_dir / "shared.log").string();
    std::ofstream(shared) << "old\n";
    fs::permissions(shared, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    const mode_t old_mask = umask(0);
    const std::string fresh = (m_dir / "fresh.log").string();
    for (const std::string& log : {shared, fresh}) {
        Store("STARTLOG = " + log + "\nCVNQEL_ZELIB = " + m_dir.string() + "\n");
        zeut_init_workbench(ZEST_String("TUNIVAR"));
        struct stat st { };
        ASSERT_EQ(stat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << log;
        EXPECT_EQ(ReadFile(log).rfind(Message(7145), 0), 0u) << log;
    }
    umask(old_mask);
}

TEST_F(WorkbenchDeathTest, ExitCallbacksRunInOrderAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Store("STARTLOG = " + m_log + "\nCVNQEL_ZELIB = /lib\n");
    EXPECT_EXIT(
        {
            zeut_init_workbench(ZEST_String("TUNIVAR"));
            zeut_register_exit([] { std::fprintf(stderr, "first "); });
            zeut_register_exit([] {
                std::fprintf(stderr, "second ");
                zeut_register_exit([] { std::fprintf(stderr, "late"); });
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "first second late");
}

TEST_F(Workbench, CancelStackHoldsTwentyCallbacks)
{
    zeut_set_ctrlc_callback(Callback<1>);
    for (int i = 0; i < 18; ++i)
        zeut_set_ctrlc_callback(Callback<2>);
    zeut_set_ctrlc_callback(Callback<20>);
    zeut_set_ctrlc_callback(Callback<21>);  // ignored
    zeut_set_ctrl_c();
    EXPECT_EQ(g_calls, std::vector<int>{20});
    EXPECT_EQ(zeut_ctrl_c_pressed(), 1);
    zeut_clear_ctrl_c();
    EXPECT_EQ(zeut_ctrl_c_pressed(), 0);
    for (int i = 0; i < 19; ++i)
        zeut_restore_ctrlc_callback();
    zeut_set_ctrl_c();
    EXPECT_EQ(g_calls, (std::vector<int>{20, 1}));
    zeut_restore_ctrlc_callback();
    zeut_restore_ctrlc_callback();  // empty: nothing
    zeut_set_ctrl_c();
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Workbench, ProgressAndRefreshThrowTheCancelWarning)
{
    zeut_set_ctrl_c();
    // Without a progress callback a progress message never throws, a refresh does.
    EXPECT_EQ(StatusOf([] { zeut_wip_message(7148L); }), -1);
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), 7011);
    EXPECT_EQ(zeut_ctrl_c_pressed(), 1) << "the flag stays for the caller that reports it";

    zeut_set_wip([](const ZEST_String& t) { g_progress.emplace_back(t.View()); });
    zeut_set_refresh([](void* data) {
        EXPECT_EQ(data, nullptr);
        ++g_refreshes;
    });
    EXPECT_EQ(zeut_wip_is_enabled(), 1);
    EXPECT_EQ(StatusOf([] { zeut_wip_message(ZEST_String("row %1 of %2"), ZEST_Arg(5L), ZEST_Arg(9L)); }), 7011);
    EXPECT_EQ(g_progress, std::vector<std::string>{"row 5 of 9"}) << "the text goes out first";

    zeut_disable_ctrl_c();
    zeut_disable_ctrl_c();
    zeut_enable_ctrl_c();
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), -1) << "still disabled once";
    zeut_enable_ctrl_c();
    zeut_enable_ctrl_c();  // at 0 it stays 0
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), 7011);
    zeut_clear_ctrl_c();
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), -1);
    EXPECT_EQ(g_refreshes, 3);

    // Two saves leave the count at -1: texts still go out, no refresh.
    zeut_save_wip();
    zeut_save_wip();
    EXPECT_EQ(zeut_get_environment()->progress_count, -1);
    EXPECT_EQ(zeut_wip_is_enabled(), 0);
    zeut_wip_message(7148L);
    EXPECT_EQ(g_progress.size(), 2u);
    EXPECT_EQ(g_progress[1], Message(7148));
    zeut_refresh();
    EXPECT_EQ(g_refreshes, 3);
    zeut_restore_wip();
    zeut_restore_wip();
    EXPECT_EQ(zeut_wip_is_enabled(), 1);
    zeut_set_wip(nullptr);
    zeut_restore_wip();
    EXPECT_EQ(zeut_get_environment()->progress_count, 0) << "no callback: count 0";
}

TEST_F(Workbench, InterruptsAreRecordedAndDeliveredAtTheNextPoll)
{
    zeut_install_interrupt_handler();
    zeut_set_ctrlc_callback(Callback<7>);
    std::raise(SIGINT);
    EXPECT_TRUE(g_calls.empty()) << "the handler itself runs no callback";
    EXPECT_EQ(zeut_get_environment()->cancel_flag, 0);
    EXPECT_EQ(zeut_poll_ctrl_c(), 1);
    EXPECT_EQ(g_calls, std::vector<int>{7});
    zeut_clear_ctrl_c();

    // While cancel is disabled the interrupt waits, and further ones do not
    // kill the process.
    zeut_disable_ctrl_c();
    std::raise(SIGINT);
    std::raise(SIGINT);
    EXPECT_EQ(zeut_poll_ctrl_c(), 0);
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), -1);
    EXPECT_EQ(g_calls.size(), 1u);
    zeut_enable_ctrl_c();
    EXPECT_EQ(StatusOf([] { zeut_refresh(); }), 7011);
    EXPECT_EQ(g_calls, (std::vector<int>{7, 7}));
}

std::vector<std::string> g_boxes;

int RecordingBox(const ZEST_String& text, int ask)
{
    g_boxes.push_back((ask ? "ask: " : "show: ") + std::string(text.View()));
    return 1;
}

TEST_F(Workbench, ResourceLibrariesLoadFromTheLibraryDirectory)
{
    Store(std::string("CVNQEL_ZELIB = ") + ZE_LIB_DIR + "\nLANGUAGE = ut\n");
    // The language context reads the stored language anew (another test may
    // have opened it under another language).
    ZENLSContext::Reset();
    zeut_message_box_fn previous = zeut_set_message_box(RecordingBox);
    g_boxes.clear();
    // libzeut.so itself stands in for a resource library: base "ZE" + "UT".
    EXPECT_NE(zeut_load_resource_dll(ZEST_String("ZE"), ZEST_String("UT")), nullptr);
    EXPECT_NE(zeut_load_resource_dll(ZEST_String("ZE"), ZEST_String("")), nullptr)
        << "empty language: the language context's symbol";
    EXPECT_TRUE(g_boxes.empty());
    zeut_set_message_box(previous);
    ZENLSContext::Reset();
}

// A library directory where libzeut.so also stands in for the US resource
// library "ZE" + "US" (libzeus.so), so that the US fallback can load. Made
// once per test program, a scratch directory removed at its exit.
std::string StandInLibraryDirectory()
{
    static const std::string dir = [] {
        static const ZeScratchDir made("zeut-reslib-");
        const std::string path = made.Path() + "/";
        const std::string zeut = std::string(ZE_LIB_DIR) + "/libzeut.so";
        EXPECT_EQ(symlink(zeut.c_str(), (path + "libzeut.so").c_str()), 0);
        EXPECT_EQ(symlink(zeut.c_str(), (path + "libzeus.so").c_str()), 0);
        return path;
    }();
    return dir;
}

TEST_F(Workbench, ResourceLanguagesAreTwoLettersAndOthersAreRefusedBeforeLoading)
{
    struct Case {
        const char* language;  // given; nullptr: empty, the context's symbol "american"
        bool loads;  // as given, without a question
    };
    const Case cases[] = {{"us", true},  {"US", true},  {"uS", true},  {"ut", true},  {"u", false},  {"usa", false},
                          {"u1", false}, {"u_", false}, {"..", false}, {"u/", false}, {" u", false}, {nullptr, false}};
    zeut_message_box_fn previous = zeut_set_message_box(RecordingBox);
    for (const Case& c : cases) {
        Store("CVNQEL_ZELIB = " + StandInLibraryDirectory() + "\nLANGUAGE = american\n");
        ZENLSContext::Reset();
        g_boxes.clear();
        void* handle = zeut_load_resource_dll(ZEST_String("ZE"), ZEST_String(c.language ? c.language : ""));
        const std::string label = c.language ? c.language : "(context)";
        EXPECT_NE(handle, nullptr) << label;
        if (c.loads) {
            EXPECT_TRUE(g_boxes.empty()) << label;
            continue;
        }
        // Refused with 7096 and the reason, then offered the US library.
        ASSERT_EQ(g_boxes.size(), 2u) << label;
        EXPECT_NE(g_boxes[0].find("is not two letters"), std::string::npos) << g_boxes[0];
        EXPECT_EQ(g_boxes[1].rfind("ask: ", 0), 0u) << g_boxes[1];
    }
    ZENLSContext::Reset();
    zeut_set_message_box(previous);
}

TEST_F(WorkbenchDeathTest, ARelativeLibraryDirectoryIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Store("CVNQEL_ZELIB = lib/\n");
    zeut_set_message_box([](const ZEST_String& text, int ask) {
        std::fprintf(stderr, "[%s%s]", ask ? "ask " : "", text.Text());
        return 1;
    });
    // Refused for its own language, asked about US, refused again: the end.
    EXPECT_EXIT(zeut_load_resource_dll(ZEST_String("ZE"), ZEST_String("ut")), ::testing::ExitedWithCode(1),
                "is not an absolute path.*\\[ask .*is not an absolute path");
    zeut_set_message_box(nullptr);
}

TEST_F(WorkbenchDeathTest, AMissingResourceLibraryEndsTheProcessWithAFailureStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Store(std::string("CVNQEL_ZELIB = ") + ZE_LIB_DIR + "\n");
    zeut_set_message_box([](const ZEST_String& text, int ask) {
        std::fprintf(stderr, "[%s%s]", ask ? "ask " : "", text.Text());
        return 1;
    });
    // A missing US library is shown and ends the process without a question.
    EXPECT_EXIT(zeut_load_resource_dll(ZEST_String("ZENOSUCH"), ZEST_String("US")), ::testing::ExitedWithCode(1),
                "\\[Cannot load the resource library ZENOSUCHUS[^[]*\\]$");
    // Another language offers US; accepted, the missing US library ends it.
    EXPECT_EXIT(zeut_load_resource_dll(ZEST_String("ZENOSUCH"), ZEST_String("xx")), ::testing::ExitedWithCode(1),
                "ZENOSUCHxx.*\\[ask Use the default.*ZENOSUCHUS");
    // Names that are not plain library names are never loaded.
    EXPECT_EXIT(zeut_load_resource_dll(ZEST_String("../ZE"), ZEST_String("US")), ::testing::ExitedWithCode(1),
                "not a library name");
    zeut_set_message_box([](const ZEST_String&, int ask) { return ask ? 0 : 1; });
    EXPECT_EXIT(zeut_load_resource_dll(ZEST_String("ZENOSUCH"), ZEST_String("xx")), ::testing::ExitedWithCode(1), "");
    zeut_set_message_box(nullptr);
}

}  // namespace

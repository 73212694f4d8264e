// Loading the resource library by language: its resources are unknown until
// zeut_load_resource_dll loads it from the library directory (never from the
// working directory), and an unknown language is shown, then the US library
// is offered. A program of its own: the first test needs a process in which
// nothing has loaded the library yet.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QFile>

#include "zeqtui_catalogue.h"
#include "zeqtui_error.h"
#include "zeqtui_test.h"
#include "zeres_fixture.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace zeres {
namespace {

std::vector<std::string> g_boxes;

int RecordingBox(const ZEST_String& text, int ask)
{
    g_boxes.push_back((ask ? "ask: " : "show: ") + std::string(text.View()));
    return 1;
}

// The library as the loader of this process has it, or null.
void* loadedLibrary()
{
    return dlopen(ZE_LIB_DIR "/libzeresus.so", RTLD_NOW | RTLD_NOLOAD);
}

TEST(ResourceLoading, TheLibraryJoinsTheLookupWhenLoadedFromTheLibraryDirectory)
{
    ASSERT_EQ(loadedLibrary(), nullptr) << "this test needs a process of its own";
    EXPECT_FALSE(QFile::exists(test::kPrefix + QStringLiteral("/dialogs.json")));
    EXPECT_THROW(zeqtui::Catalogue{test::kPrefix}, zeqtui::Error);

    // The language comes from the settings store; the library directory is
    // the one of libzeut.so. A library of the same name in the working
    // directory (one that registers another prefix) is not the one loaded.
    unsetenv("cvnqel_zelib");
    const std::string dir = test::useSettings("LANGUAGE = us\n");
    std::filesystem::copy_file(ZE_LIB_DIR "/libzeqtui_dlsample.so", dir + "libzeresus.so");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    zeut_message_box_fn previous = zeut_set_message_box(RecordingBox);
    g_boxes.clear();
    void* handle = zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String(""));
    zeut_set_message_box(previous);
    std::filesystem::current_path(home);

    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(handle, loadedLibrary());
    EXPECT_TRUE(QFile::exists(test::kPrefix + QStringLiteral("/dialogs.json")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/qtui-dl/strings.tsv"))) << "the planted library was loaded";
    EXPECT_EQ(zeqtui::Catalogue(test::kPrefix).string(57344), "Corvan Tunivar");
}

TEST(ResourceLoading, AnUnknownLanguageIsShownAndTheUsLibraryOffered)
{
    unsetenv("cvnqel_zelib");
    test::useSettings("LANGUAGE = us\n");
    zeut_message_box_fn previous = zeut_set_message_box(RecordingBox);
    g_boxes.clear();
    void* handle = zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String("xx"));
    zeut_set_message_box(previous);

    ASSERT_EQ(g_boxes.size(), 2u);
    ZEST_String shown;
    shown.Format(7096L, ZEST_Arg("ZERESxx"));
    EXPECT_EQ(g_boxes[0].rfind("show: " + std::string(shown.View()), 0), 0u) << g_boxes[0];
    ZEST_String question;
    question.Format(7156L, ZEST_Arg("US"));
    EXPECT_EQ(g_boxes[1], "ask: " + std::string(question.View()));
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(handle, loadedLibrary()) << "the US library";
}

}  // namespace
}  // namespace zeres

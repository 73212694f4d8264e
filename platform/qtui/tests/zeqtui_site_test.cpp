// Control sites (placement, width 0, a container gone, another thread,
// found from another library) and a data-only resource library that
// registers its data when it is loaded.
#include <dlfcn.h>

#include <thread>

#include <QFile>

#include "zeqtui_catalogue.h"
#include "zeqtui_site.h"
#include "zeqtui_sitepeer.h"
#include "zeqtui_test.h"

namespace zeqtui {
namespace {

// Sites a page in a 400 x 300 container and checks that place() made the page a visible child at
// exactly the sited rectangle. The page's own size before the call plays no part.
TEST(QtUiSite, APagePlacedAtTheSitingRectangle)
{
    QWidget container;
    container.resize(400, 300);
    container.show();
    auto site = ControlSite::make(&container, QRect(10, 20, 200, 100));
    QWidget page;
    ASSERT_TRUE(site->place(&page));
    EXPECT_EQ(page.parentWidget(), &container);
    EXPECT_EQ(page.geometry(), QRect(10, 20, 200, 100));
    EXPECT_TRUE(page.isVisible());
    // A QWidget deletes its children when it is destroyed, and this page is a stack object, so it
    // is detached again before the container goes.
    page.setParent(nullptr);

    auto narrow = ControlSite::make(&container, QRect(5, 5, 0, 50));
    QWidget empty;
    ASSERT_TRUE(narrow->place(&empty));
    EXPECT_EQ(empty.width(), 0) << "a control given width 0 gets a window of width 0";
    empty.setParent(nullptr);

    // The dispatch side is asked after the page has been detached and still answers from the sited
    // rectangle (10, 20, 200, 100): width 200, top 20.
    zeole::DispatchDriver driver(site);
    std::vector<zeole::Variant> none;
    EXPECT_EQ(driver.CallMethod("width", none).I4(), 200);
    EXPECT_EQ(driver.CallMethod("Top", none).I4(), 20);
    EXPECT_TRUE(driver.CallMethod("IsContainerAlive", none).Bool());
}

// The site outlives its container here: reset() destroys the widget while the site is still held.
// The site must then report a null container, and a refused page must be left without a parent.
TEST(QtUiSite, AGoneContainerRefusesThePlacement)
{
    auto container = std::make_unique<QWidget>();
    auto site = ControlSite::make(container.get(), QRect(0, 0, 50, 50));
    container.reset();
    QWidget page;
    EXPECT_FALSE(site->place(&page));
    EXPECT_EQ(page.parentWidget(), nullptr);
    EXPECT_EQ(site->container(), nullptr);
    zeole::DispatchDriver driver(site);
    std::vector<zeole::Variant> none;
    EXPECT_FALSE(driver.CallMethod("IsContainerAlive", none).Bool());
}

TEST(QtUiSite, AnotherThreadGetsAnError)
{
    QWidget container;
    auto site = ControlSite::make(&container, QRect(0, 0, 10, 10));
    std::string direct;
    std::string dispatched;
    // Each call catches its error inside the thread, because an exception leaving a thread
    // function ends the program. If a call does not throw, its string stays empty and the search
    // for QTUI-1302 below fails the test.
    std::thread other([&] {
        try {
            site->rect();
        } catch (const zeole::Error& e) {
            direct = e.what();
        }
        try {
            zeole::DispatchDriver driver(site);
            std::vector<zeole::Variant> none;
            driver.CallMethod("Width", none);
        } catch (const zeole::Error& e) {
            dispatched = e.what();
        }
    });
    other.join();
    EXPECT_NE(direct.find("QTUI-1302"), std::string::npos) << direct;
    EXPECT_NE(dispatched.find("QTUI-1302"), std::string::npos) << dispatched;
}

// The site travels inside a variant. A by-reference variant must lead back to the same site
// object, while an integer or an empty variant yields no site.
TEST(QtUiSite, FoundInAVariantFromAnotherLibrary)
{
    QWidget container;
    auto site = ControlSite::make(&container, QRect(1, 2, 30, 40));
    QWidget page;
    EXPECT_TRUE(zeqtui_sitepeer_place(site->variant(), &page));
    EXPECT_EQ(page.geometry(), QRect(1, 2, 30, 40));
    page.setParent(nullptr);
    zeole::Variant held = site->variant();
    EXPECT_EQ(ControlSite::from(zeole::Variant::Ref(held, zeole::VarType::Dispatch)), site);
    EXPECT_EQ(ControlSite::from(zeole::Variant(std::int32_t{5})), nullptr);
    EXPECT_FALSE(zeqtui_sitepeer_place(zeole::Variant(), &page));
}

TEST(QtUiSite, ADataOnlyLibraryRegistersItsDataWhenLoaded)
{
    const QString file = QStringLiteral(":/qtui-dl/strings.tsv");
    // Both checks must run before dlopen(): Qt resource registration holds for the whole process,
    // so a library loaded earlier would already have made the file visible.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_THROW(Catalogue(QStringLiteral(":/qtui-dl")), Error);
    void* library = dlopen(ZE_LIB_DIR "/libzeqtui_dlsample.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(Catalogue(QStringLiteral(":/qtui-dl")).string(1), "loaded with the library");
}

}  // namespace
}  // namespace zeqtui

// Menus, accelerators, strings and pictures of the resource library, read
// through the catalogue as the GUI reads them; and the numbered errors for
// what the library does not carry.
#include <QAction>
#include <QImage>
#include <QMenu>

#include "zeqtui_error.h"
#include "zeqtui_test.h"
#include "zeres_fixture.h"
#include "zeres_ids.h"

namespace zeres {
namespace {

// A menu as lines: pop-ups by their text with their entries indented,
// commands as "id text", separators as "-".
void render(const QMenu& menu, const QString& indent, QStringList& out)
{
    // Walks the entries in the menu's own order and appends to the caller's list, so the recursion
    // for a pop-up lands directly after its title and comparing the lists also checks order.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            out << indent + QLatin1Char('-');
        else if (const QMenu* sub = action->menu()) {
            out << indent + action->text();
            // Two more spaces per level show the nesting: an entry of a top-level pop-up reads "
            // 57600 &New...", while a top-level title has no indent.
            render(*sub, indent + QStringLiteral("  "), out);
        } else
            out << indent + QStringLiteral("%1 %2").arg(action->data().toInt()).arg(action->text());
    }
}

QStringList menuLines(int id)
{
    QStringList out;
    // menu() hands back an owning pointer. The temporary lives until the end of this statement,
    // long enough for render, which keeps only strings and no pointer into the menu.
    render(*test::catalogue().menu(id), QString(), out);
    return out;
}

// Expected lines in render's format, shared by the main, embedded and in-place menus. A change
// here alters the expectation for all three.
const QStringList kEditAndReport{
    "&Edit",
    "  32789 &Add...",
    "  32791 &Modify...",
    "  32790 &Delete",
    "  -",
    "  32794 &Validate",
    "  32793 &Export...",
    "  32803 Export En&vironment...",
    "  32807 Export &Workload...",
    "  -",
    "  32797 Default &Rules...",
    "&Report",
    "  32799 &Session Data...",
    "  32771 &Analysis...",
};
const QStringList kView{"&View", "  59392 &Toolbar", "  59393 &Status Bar"};

// The main and embedded menus are expected to be identical except for the text of command 32798,
// so only that text is a parameter: "&Delete" for one, "&Delete..." for the other.
QStringList mainMenu(const char* deleteText)
{
    return QStringList{"&File",
                       "  57601 &Open...\tCtrl+O",
                       "  57600 &New...",
                       "  57602 &Close",
                       QStringLiteral("  32798 %1").arg(QLatin1String(deleteText)),
                       "  32788 &Properties...",
                       "  -",
                       "  57665 E&xit"} +
        kEditAndReport + kView +
        QStringList{"&Cancel",
                    "  32818 &Process...",
                    "&Help",
                    "  57666 &Contents",
                    "  57668 &Using Help",
                    "  -",
                    "  5027 &Load Sample",
                    "  -",
                    "  57664 &About Corvan Tunivar..."};
}

TEST(ResourceCatalogue, MenusHoldTheirEntriesInOrder)
{
    EXPECT_EQ(menuLines(menu::kMain), mainMenu("&Delete"));
    EXPECT_EQ(menuLines(menu::kEmbedded), mainMenu("&Delete..."));
    // The in-place menu needs its own Help pop-up because, unlike the one in mainMenu, it has no
    // Load Sample entry and only one separator.
    const QStringList help{"&Help", "  57666 &Contents", "  57668 &Using Help", "  -",
                           "  57664 &About Corvan Tunivar..."};
    // The two "-" lines carry no indent because these separators stand at the top level, between
    // the Report and View pop-ups, not inside one.
    EXPECT_EQ(menuLines(menu::kInPlace), (kEditAndReport + QStringList{"-", "-"} + kView + help));
    // A context menu is stored as one titled pop-up with the commands inside it, so the title is
    // the first line and the commands are indented below it.
    EXPECT_EQ(menuLines(menu::kNavigatorPopup),
              (QStringList{"_EditPagePopup_", "  32789 &Add...", "  32791 &Modify...", "  32790 &Delete", "  -",
                           "  32794 &Validate", "  32793 &Export..."}));
    EXPECT_EQ(menuLines(menu::kRecommendationPopup),
              (QStringList{"_RecommendationPagePopup_", "  32831 &View Detail"}));
}

// Every command of a menu, with its action.
void commands(const QMenu& menu, std::vector<const QAction*>& out)
{
    // Descends into pop-ups without listing the pop-ups themselves, since they have no command id
    // to look up. The collected pointers are not owned and are valid only while the menu exists.
    for (const QAction* action : menu.actions()) {
        if (action->menu())
            commands(*action->menu(), out);
        else if (!action->isSeparator())
            out.push_back(action);
    }
}

TEST(ResourceCatalogue, CommandsTakeTheirStatusTipAndTooltipFromTheirString)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    for (const int id :
         {menu::kMain, menu::kEmbedded, menu::kInPlace, menu::kNavigatorPopup, menu::kRecommendationPopup}) {
        // Held in a named variable for the whole pass, because the list filled below points at
        // actions that belong to this menu.
        const std::unique_ptr<QMenu> menu = cat.menu(id);
        std::vector<const QAction*> actions;
        commands(*menu, actions);
        for (const QAction* action : actions) {
            const int command = action->data().toInt();
            const QStringList prompt = cat.string(command).split(QLatin1Char('\n'));
            // Exactly one line break is required, giving status text and tooltip. For 32818,
            // "Cancel current process\nCancel process" splits into those two parts. The check has
            // to be fatal, as prompt[1] is read next.
            ASSERT_EQ(prompt.size(), 2) << command;
            EXPECT_EQ(action->statusTip(), prompt[0]) << command;
            EXPECT_EQ(action->property("zeqtui_tooltip").toString(), prompt[1]) << command;
        }
    }
    EXPECT_EQ(cat.string(cmd::kCancelProcess), "Cancel current process\nCancel process");
    EXPECT_EQ(cat.string(cmd::kViewDetail), "View Detail\nView Recommendation Detail");
    // Shift+Delete's command has a status text and no tooltip.
    EXPECT_EQ(cat.string(cmd::kEditCut), "Delete the object currently selected in the navigator");
}

TEST(ResourceCatalogue, TheMainAcceleratorTableHasItsSeventeenKeys)
{
    const std::vector<zeqtui::Shortcut> keys = test::catalogue().shortcuts(accel::kMain);
    // The order matters, since the keys are compared by position. Several commands appear twice
    // because they have two keys: 57634 has Ctrl+C and Ctrl+Insert, 57643 has Alt+Backspace and
    // Ctrl+Z.
    const std::vector<std::pair<QKeySequence, int>> expected{
        {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
        {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},        {QKeySequence(Qt::CTRL | Qt::Key_P), 57607},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},        {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643}, {QKeySequence(Qt::Key_Delete), 32790},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},  {QKeySequence(Qt::Key_F1), 57670},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), 57669},      {QKeySequence(Qt::Key_F6), 57680},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},      {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},  {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643}};
    // Fatal on a mismatch, so the loop below cannot index past the end of the shorter list.
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].keys, expected[i].first) << i << ": " << keys[i].keys.toString().toStdString();
        EXPECT_EQ(keys[i].command, expected[i].second) << i;
    }
}

TEST(ResourceCatalogue, TheStringTableCarriesTheEntriesThatHaveText)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    // Counts the entries in the loaded set itself, because lookups by id would not reveal a
    // surplus string.
    EXPECT_EQ(zeqtui::ResourceSet::load(test::kPrefix)->strings.size(), 57u);
    // Splitting keeps empty parts, so the blank fields still hold their places and the type id
    // stays at index 5 of the seven.
    EXPECT_EQ(cat.string(str::kDocumentTemplate).split(QLatin1Char('\n')),
              (QStringList{"Corvan Tunivar", "", "Zeui", "", "", "Zeui.Document", "Zeui Document"}));
    const std::pair<int, const char*> texts[] = {
        {str::kAppTitle, "Corvan Tunivar"},
        {str::kIdlePrompt, "For Help, press F1"},
        {str::kContextHelpPrompt, "Select an object on which to get Help"},
        {str::kOleInitFailed, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
        {cmd::kFileNew, "Create a new tuning session\nCreate"},
        {cmd::kNextPane, "Switch to the next window pane\nNext Pane"},
        {str::kIndicatorScroll, "SCRL"},
        {str::kSystemClose, "Close the active window and prompts to save the documents"},
        {str::kSystemTaskList, "Activate Task List"},
        {cmd::kExpandAll, "Expand All Navigator Entries\nExpand All"},
        {cmd::kCollapseAll, "Collapse All Navigator Entries\nCollapse All"},
        {str::kBackgroundProcess, "background process"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(cat.string(id), QString::fromUtf8(text)) << id;
}

// The 93 bitmap ids by their sizes.
std::vector<std::pair<int, QSize>> bitmapSizes()
{
    std::vector<std::pair<int, QSize>> out{{128, {240, 15}}, {4, {48, 15}},   {270, {10, 13}}, {271, {10, 13}},
                                           {282, {30, 30}},  {283, {30, 30}}, {302, {16, 15}}, {303, {16, 15}},
                                           {304, {16, 15}},  {213, {16, 15}}, {214, {16, 15}}, {276, {16, 15}},
                                           {277, {16, 15}}};
    // Both ends are inclusive, and gaps such as 235, 263 and 31026 are left out on purpose. The
    // ranges hold 20 + 4 + 19 + 5 + 21 + 11 = 80 ids, which with the 13 listed above make 93.
    const std::pair<int, int> ranges[] = {{215, 234}, {236, 239},     {244, 262},
                                          {264, 268}, {31005, 31025}, {31027, 31037}};
    for (const auto& [first, last] : ranges)
        for (int id = first; id <= last; ++id)
            out.push_back({id, {16, 15}});
    return out;
}

TEST(ResourceCatalogue, EveryBitmapHasItsSizeAndSixteenColours)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    const auto sizes = bitmapSizes();
    // Checks the helper's own list before it is used. The next line compares the library's count
    // with the same number, so a bitmap added to the library but not listed here fails there,
    // although the loop would never ask for it.
    ASSERT_EQ(sizes.size(), 93u);
    EXPECT_EQ(zeqtui::ResourceSet::load(test::kPrefix)->bitmaps.size(), 93u);
    for (const auto& [id, size] : sizes) {
        const QPixmap one = cat.pixmap(id);
        EXPECT_EQ(one.size(), size) << id;
        EXPECT_LE(zeqtui::test::distinctColours(one.toImage()), 16) << id;
        // At scale 2.0 a 16 x 15 picture must come back as 32 x 30 pixels. The colour limit is
        // repeated because scaling that blends neighbouring pixels would add intermediate colours.
        const QPixmap two = cat.pixmap(id, 2.0);
        EXPECT_EQ(two.size(), size * 2) << id;
        EXPECT_LE(zeqtui::test::distinctColours(two.toImage()), 16) << id;
    }
    // The strip is cut into images 16 pixels wide: 240 / 16 = 15 here, and 48 / 16 = 3 for the
    // next one.
    EXPECT_EQ(cat.strip(bmp::kMainToolbar).size(), 15);
    EXPECT_EQ(cat.strip(bmp::kInPlaceToolbar).size(), 3);
    for (const QPixmap& image : cat.strip(bmp::kMainToolbar))
        EXPECT_EQ(image.size(), QSize(16, 15));
}

// The colour of most non-background pixels of an image.
QRgb mainColour(const QImage& image)
{
    // Pixels that are not fully opaque and those of the light grey (192, 192, 192) count as
    // background and are skipped. The darker grey (128, 128, 128) is counted, which the test of
    // kNotRejectable needs.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255 && image.pixel(x, y) != qRgb(192, 192, 192))
                ++counts[image.pixel(x, y)];
    // Stays 0 when no pixel was counted. That cannot be mistaken for a colour, since counted
    // pixels are opaque and even black has a non-zero alpha part.
    QRgb best = 0;
    int most = 0;
    // On a tie the smaller QRgb value wins, because the map is visited in ascending order and only
    // a strictly larger count replaces the best: with equal counts, green (0xff00ff00) beats red
    // (0xffff0000).
    for (const auto& [colour, count] : counts)
        if (count > most) {
            best = colour;
            most = count;
        }
    return best;
}

TEST(ResourceCatalogue, PicturesWhoseMeaningTheCodeReliesOn)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(mainColour(cat.pixmap(bmp::kAccepted).toImage()), green);
    EXPECT_EQ(mainColour(cat.pixmap(bmp::kRejected).toImage()), red);
    EXPECT_EQ(mainColour(cat.pixmap(bmp::kNotRejectable).toImage()), qRgb(128, 128, 128));
    EXPECT_EQ(mainColour(cat.pixmap(bmp::kComplete).toImage()), green);
    EXPECT_EQ(mainColour(cat.pixmap(bmp::kIncomplete).toImage()), red);
    // The rule list's first image is all mask (black): transparent.
    const QList<QPixmap> rules = cat.imageList({bmp::kRuleMask, bmp::kRule});
    ASSERT_EQ(rules.size(), 2);
    const QImage mask = rules[0].toImage();
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            ASSERT_EQ(qAlpha(mask.pixel(x, y)), 0) << x << "," << y;
    // Not 0 means that at least one opaque pixel other than the background grey was found, so the
    // rule picture is not blank.
    EXPECT_NE(mainColour(rules[1].toImage()), 0u);
    // The owns-rules and invalid variants differ from the plain picture.
    EXPECT_NE(cat.pixmap(215).toImage(), cat.pixmap(249).toImage());
    // 215, 249 and 31012 are the plain, owns-rules and invalid bitmaps of type 100 in
    // kNavigatorImages.
    EXPECT_NE(cat.pixmap(215).toImage(), cat.pixmap(31012).toImage());
    // The application icon at both sizes.
    const QIcon icon = cat.icon(icon::kApplication);
    // The comparison depends on order: the 32 x 32 picture has to come before the 16 x 16 one.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
}

TEST(ResourceCatalogue, EveryRowOfTheNavigatorImageMapResolves)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    // Repeated ids are kept, as types 300 to 305 and 320 share their bitmaps. Removing duplicates
    // would shift later images away from their row numbers.
    std::vector<int> ids;
    for (const TreeImage& row : kNavigatorImages)
        ids.push_back(row.bitmap);
    const QList<QPixmap> list = cat.imageList(ids);
    // 2 folders, 35 types with 3 marks each and the last row for a missing type give 2 + 105 + 1 =
    // 108 images.
    ASSERT_EQ(list.size(), kNavigatorImageCount);
    for (const QPixmap& image : list)
        EXPECT_EQ(image.size(), QSize(16, 15));
    // Positions the navigator relies on: folders first, then type 100's
    // three marks.
    EXPECT_EQ(kNavigatorImages[0].type, 9001);
    EXPECT_EQ(kNavigatorImages[1].type, 9000);
    EXPECT_EQ(kNavigatorImages[4].type, 100);
    EXPECT_EQ(kNavigatorImages[4].mark, kMarkInvalid);
    // The table writes this row with ZEVA_MISSING. The literal pins that constant's value, so
    // changing it fails here.
    EXPECT_EQ(kNavigatorImages[kNavigatorImageCount - 1].type, -999);
}

TEST(ResourceCatalogue, WhatTheLibraryDoesNotCarryGivesTheLayersNumberedErrors)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    struct Case {
        const char* what;
        std::function<void()> lookup;
        int number;
    };
    // Each kind of resource has its own error number, and the two dialog lookups, build and
    // dialogTemplate, share 1201. The calls are wrapped in lambdas so that they run, and throw,
    // only inside the try block below.
    const Case cases[] = {
        {"template 177", [&] { cat.build(177); }, 1201},
        {"template 102 (never created)", [&] { cat.dialogTemplate(102); }, 1201},
        {"menu 129", [&] { cat.menu(129); }, 1202},
        {"accelerators 160", [&] { cat.shortcuts(160); }, 1203},
        {"string 129 (no text)", [&] { cat.string(129); }, 1204},
        {"string 57604 (no text)", [&] { cat.string(57604); }, 1204},
        {"bitmap 300 (outside)", [&] { cat.pixmap(300); }, 1205},
        {"icon 129", [&] { cat.icon(129); }, 1212},
    };
    for (const Case& c : cases) {
        try {
            c.lookup();
            // Reached only if the lookup did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << " was found";
        } catch (const zeqtui::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.what << ": " << e.what();
            // The message must also contain the library's prefix, so that the error tells where
            // the resource was sought.
            EXPECT_TRUE(e.text().contains(test::kPrefix)) << e.what();
        }
    }
}

}  // namespace
}  // namespace zeres

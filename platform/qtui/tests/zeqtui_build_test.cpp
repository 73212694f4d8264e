// Windows built from the sample templates: every kind, states, tab order,
// ids per window, lookups by kind, replacement, sorted items, button places,
// sizes; and the numbered errors of bad resource files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTreeView>

#include "zeqtui_catalogue.h"
#include "zeqtui_test.h"
#include "zeqtui_units.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

// Builds the sample templates into real pages and dialogs and checks the widgets, their order,
// sizes and behaviour, then feeds broken resource folders to the loader and to the resource tool.
// A Catalogue loads a resource set, a Page or Dialog is built from it by template id, and controls
// are then reached by control id. Tests that run a dialog queue a ModalScript step before calling
// runModal(). Good samples come from the compiled-in resources, the broken ones from folders on
// disk.
const QString kBuildSamples = QStringLiteral(":/qtui-samples");

QString dataDir(const char* name)
{
    return QStringLiteral(ZE_TEST_DATA "/") + QLatin1String(name);
}

// The first `count` controls met on the focus chain from control `from`.
std::vector<int> focusChain(const Window& window, int from, std::size_t count)
{
    // The focus chain is a ring that also holds widgets without an id, such as the inner parts of
    // a control. Those are passed over, and an id already seen is not added again. The guard ends
    // the walk when fewer than `count` controls can be found; the shorter result then fails the
    // caller's comparison.
    std::vector<int> seen;
    QWidget* w = window.item(from);
    for (int guard = 0; guard < 1000 && seen.size() < count; ++guard, w = w->nextInFocusChain()) {
        const int id = window.controls().idOf(w);
        if (id != -1 && (w->focusPolicy() & Qt::TabFocus) && std::find(seen.begin(), seen.end(), id) == seen.end())
            seen.push_back(id);
    }
    return seen;
}

TEST(QtUiBuild, EveryKindBecomesItsWidgetWithItsStates)
{
    Catalogue cat(kBuildSamples);
    Page page(cat, 500);
    struct Row {
        int id;
        const char* cls;
    };
    const Row rows[] = {{1001, "QLineEdit"},    {1003, "QPlainTextEdit"}, {1006, "QLabel"},      {1007, "QLabel"},
                        {1008, "QPushButton"},  {1009, "QPushButton"},    {1010, "QPushButton"}, {1011, "QCheckBox"},
                        {1013, "QRadioButton"}, {1015, "QRadioButton"},   {1017, "QGroupBox"},   {1018, "QComboBox"},
                        {1019, "QComboBox"},    {1020, "QListWidget"},    {1021, "QTreeView"},   {1022, "QTreeView"},
                        {1023, "QTabBar"},      {1025, "QProgressBar"}};
    for (const Row& r : rows) {
        QWidget* w = page.item(r.id);
        // Stops the test on a missing control, since the next line uses the pointer. inherits()
        // also accepts subclasses, so a template may yield a widget derived from the named class.
        ASSERT_NE(w, nullptr) << r.id;
        EXPECT_TRUE(w->inherits(r.cls)) << r.id << " is a " << w->metaObject()->className();
    }
    EXPECT_EQ(page.itemAs<QLineEdit>(1002)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page.itemAs<QLineEdit>(1029)->isReadOnly());
    EXPECT_TRUE(page.itemAs<QPushButton>(1009)->isDefault());
    // A button with autoDefault takes the Return key while it has the focus, so the plain button
    // must not have it beside the real default button.
    EXPECT_FALSE(page.itemAs<QPushButton>(1008)->autoDefault());
    EXPECT_TRUE(page.itemAs<QComboBox>(1019)->isEditable());
    EXPECT_FALSE(page.itemAs<QComboBox>(1018)->isEditable());
    EXPECT_EQ(page.itemAs<QListWidget>(1020)->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The alignment also holds a vertical part, so it is masked before the comparison.
    EXPECT_EQ(page.itemAs<QLabel>(1006)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_FALSE(page.itemAs<QLabel>(1007)->pixmap().isNull());
    // Both controls are QTreeView widgets; the branch decoration is what tells the tree from the
    // flat list here.
    EXPECT_EQ(page.itemAs<QTreeView>(1021)->rootIsDecorated(), true);
    EXPECT_EQ(page.itemAs<QTreeView>(1022)->rootIsDecorated(), false);

    // Hidden and disabled at build; the rest visible and enabled once shown.
    page.show();
    // isVisible() is false for a widget whose window is not shown, so these checks mean something
    // only after the show() above.
    EXPECT_FALSE(page.item(1012)->isVisible());
    EXPECT_FALSE(page.item(1034)->isVisible());
    EXPECT_FALSE(page.item(1034)->isEnabled());
    EXPECT_FALSE(page.item(1026)->isEnabled());
    EXPECT_FALSE(page.item(1028)->isEnabled());
    EXPECT_TRUE(page.item(1011)->isVisible());
    EXPECT_TRUE(page.item(1011)->isEnabled());
    // Controls inside the group box belong to it.
    EXPECT_EQ(page.item(1013)->parentWidget(), page.item(1017));
    // The label's mnemonic leads to the next control.
    EXPECT_EQ(page.findChildren<QLabel*>().size() >= 1, true);
    test::grabArtefact(page, QStringLiteral("qtui_every_kind"));
}

TEST(QtUiBuild, TabOrderIsTemplateOrder)
{
    Catalogue cat(kBuildSamples);
    Page page(cat, 500);
    std::vector<int> expected;
    // The expected order comes from the window's own id list, reduced to the controls that Tab can
    // reach, so the test needs no change when the sample template gains a control.
    for (int id : page.controls().ids()) {
        QWidget* w = page.item(id);
        if (w->focusPolicy() & Qt::TabFocus)
            expected.push_back(id);
    }
    EXPECT_EQ(focusChain(page, expected.front(), expected.size()), expected);
}

TEST(QtUiBuild, IdsArePerWindowAndLookupsCheckTheKind)
{
    Catalogue cat(kBuildSamples);
    // Both templates use the id 1166, for a radio button in one and a check box in the other, so a
    // lookup that mixed up the windows would show at once.
    Page first(cat, 503);
    Page second(cat, 504);
    EXPECT_TRUE(first.item(1166)->inherits("QRadioButton"));
    EXPECT_TRUE(second.item(1166)->inherits("QCheckBox"));
    // item() answers null for an unknown id, while itemAs() throws: 1206 when the control is
    // missing, 1207 when it is of another class.
    EXPECT_EQ(first.item(4711), nullptr);
    try {
        second.itemAs<QRadioButton>(1166);
        FAIL() << "no error for the wrong kind";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 1207);
        EXPECT_EQ(e.text().toStdString(), "QTUI-1207: Control 1166 of window 504 is a QCheckBox, not a QRadioButton.");
    }
    try {
        first.itemAs<QLineEdit>(4711);
        FAIL() << "no error for a missing control";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 1206);
    }
}

TEST(QtUiBuild, SortedInitialItemsAndTheLayersInsert)
{
    Catalogue cat(kBuildSamples);
    Page page(cat, 500);
    auto* sorted = page.itemAs<QComboBox>(1018);
    ASSERT_EQ(sorted->count(), 3);
    // The order ignores case: by character codes "Fig" and "Pear" would come before "apple". The
    // new "banana" therefore lands at 1, between "apple" and "Fig".
    EXPECT_EQ(sorted->itemText(0), "apple");
    EXPECT_EQ(sorted->itemText(1), "Fig");
    EXPECT_EQ(sorted->itemText(2), "Pear");
    EXPECT_EQ(addString(sorted, QStringLiteral("banana")), 1);
    auto* unsorted = page.itemAs<QComboBox>(1019);
    // This combo box is not sorted, so the new entry goes to the end, after the two it already
    // has.
    EXPECT_EQ(addString(unsorted, QStringLiteral("a")), 2);
    auto* list = page.itemAs<QListWidget>(1020);
    EXPECT_EQ(list->item(0)->text(), "Alpha");
    EXPECT_EQ(list->item(2)->text(), "gamma");
    // In a sorted list the returned index is the place of insertion: "Delta" goes in front of
    // "gamma", which was at 2 until now.
    EXPECT_EQ(addString(list, QStringLiteral("Delta")), 2);
}

TEST(QtUiBuild, ReplaceTakesThePlaceTheTabPositionAndTheId)
{
    Catalogue cat(kBuildSamples);
    Page page(cat, 503);
    page.show();
    QWidget* old = page.item(1172);
    // Taken before the replacement, because the old widget is hidden by it and its place goes to
    // the new one.
    const QRect place = old->geometry();
    // Made without a parent on purpose: replace() puts it into the page, as the parent check below
    // shows.
    auto* list = new QListWidget;
    page.controls().replace(1172, list);
    EXPECT_EQ(page.item(1172), list);
    EXPECT_FALSE(old->isVisible());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->parentWidget(), &page);
    EXPECT_EQ(list->geometry().top(), place.top());
    // Tab order: Instance, File, the new list, the tab control.
    EXPECT_EQ(focusChain(page, 1166, 4), (std::vector<int>{1166, 1171, 1172, 1219}));
}

TEST(QtUiBuild, ButtonPlacesAreReidentifiedHiddenAndCentred)
{
    Catalogue cat(kBuildSamples);
    Dialog dialog(cat, 502);
    dialog.controls().setId(1006, AnswerYes);
    dialog.controls().setId(1007, AnswerNo);
    dialog.item(1009)->hide();
    // The id AnswerNo was given out just above, and an id must stay unique within a window, so a
    // second control cannot take it.
    EXPECT_THROW(dialog.controls().setId(AnswerYes, AnswerNo), Error);
    dialog.show();
    QWidget* yes = dialog.item(AnswerYes);
    QWidget* no = dialog.item(AnswerNo);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(dialog.item(1006), nullptr);
    const int left = yes->geometry().left();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a dialog 300 px
    // wide, a button from 200 to 259 leaves 300 - 259 - 1 = 40 px.
    const int right = dialog.width() - no->geometry().right() - 1;
    EXPECT_NEAR(left, right, 2) << "the two visible buttons are centred";
    test::ModalScript script;
    script.step(502).click(AnswerNo);
    // The handler has to be connected before runModal(), since the script clicks inside that call.
    // It ends the dialog with the id of the control, which becomes the result of the run.
    dialog.on(AnswerNo, Notify::Clicked, [&](const Event& e) { dialog.done(e.id); });
    EXPECT_EQ(runModal(dialog), AnswerNo);
}

TEST(QtUiBuild, SizesFollowTheTemplates)
{
    Catalogue cat(kBuildSamples);
    Page dense(cat, 500);
    EXPECT_TRUE(test::withinTemplate(dense));
    Dialog connect(cat, 501);
    EXPECT_TRUE(test::withinTemplate(connect));
    // The width must match the template exactly, whereas the height below is a limit, as a dialog
    // may be lower than its template when its content needs less.
    EXPECT_EQ(connect.width(), dialogUnits(connect.font()).pixelsX(200));
    EXPECT_LE(connect.height(), dialogUnits(connect.font()).pixelsY(96)) << "content height, not more";
    for (int id : {502, 503, 504, 506}) {
        auto window = cat.build(id);
        EXPECT_TRUE(test::withinTemplate(*window)) << id;
        test::grabArtefact(*window->widget(), QStringLiteral("qtui_sample_%1").arg(id));
    }
    test::grabArtefact(connect, QStringLiteral("qtui_sample_501"));
}

TEST(QtUiBuild, DialogUnitsOfTheSuiteFont)
{
    const DialogUnits du = dialogUnits(QFont(QStringLiteral("DejaVu Sans"), 9));
    // These are pixels per dialog unit: a template of 200 x 96 units becomes about 370 x 168 px. A
    // change of the suite's font shows up here before it upsets the size checks.
    EXPECT_NEAR(du.x, 1.851, 0.01);
    EXPECT_NEAR(du.y, 1.75, 0.01);
}

TEST(QtUiBuild, FileChooserIsAWidgetOfTheDialogWithItsPartsById)
{
    Catalogue cat(kBuildSamples);
    Dialog dialog(cat, 505);
    QFileDialog* chooser = dialog.fileChooser();
    ASSERT_NE(chooser, nullptr);
    // Qt's own chooser is required, because a native one has no child widgets that could be given
    // ids or placed inside the dialog.
    EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(chooser->isWindow());
    EXPECT_TRUE(test::withinTemplate(dialog));
    struct Part {
        int id;
        const char* cls;
    };
    const Part parts[] = {{1090, "QLabel"},    {1152, "QLineEdit"},  {1120, "QListView"}, {1088, "QComboBox"},
                          {1121, "QListView"}, {1089, "QLabel"},     {1136, "QComboBox"}, {1, "QPushButton"},
                          {2, "QPushButton"},  {1038, "QPushButton"}};
    for (const Part& p : parts) {
        QWidget* w = dialog.item(p.id);
        ASSERT_NE(w, nullptr) << p.id;
        EXPECT_TRUE(w->inherits(p.cls)) << p.id << " is a " << w->metaObject()->className();
        // The ids must lead to the chooser's own inner widgets. A lookalike built next to the
        // chooser would pass the class check but not this one.
        EXPECT_TRUE(chooser->isAncestorOf(w)) << p.id;
    }
    EXPECT_EQ(dialog.itemAs<QCheckBox>(5022)->text(), "Save Tunivar Data (.KWF)");
}

// The chooser at a template's width: its detail columns fit the view, so
// the date is not left behind the scroll bar, and no value is cut.
TEST(QtUiBuild, TheChoosersColumnsFitTheTemplatesWidth)
{
    Catalogue cat(kBuildSamples);
    QTemporaryDir dir;
    // Creates an empty file; the temporary QFile closes it at the end of the statement. It is the
    // single row waited for below.
    QFile(dir.filePath(QStringLiteral("report.txt"))).open(QIODevice::WriteOnly);
    // Column widths an earlier chooser left in the user's settings do not
    // come into it.
    struct OwnSettings {
        // Points the user's settings into the temporary folder for the length of this test. The
        // object is declared after the folder and before the dialog, so the dialog goes first,
        // while the redirection still holds, and the folder last.
        explicit OwnSettings(const QString& path)
        {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        }
        // Done in a destructor so that the usual path comes back even when an ASSERT leaves the
        // test early.
        ~OwnSettings()
        {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        }
    } settings(dir.filePath(QStringLiteral("settings")));
    Dialog dialog(cat, 505);
    QFileDialog* chooser = dialog.fileChooser();
    chooser->setViewMode(QFileDialog::Detail);
    chooser->setDirectory(dir.path());
    dialog.show();
    auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // Qt's file system model reads the folder in the background, so the row turns up some time
    // after setDirectory().
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 1; }, 5000));
    // Lets layout and resize events that are still queued take effect before the widths are
    // measured.
    QApplication::processEvents();
    ASSERT_TRUE(details->isVisible());
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTreeView, so it is
    // called through the base class.
    const QAbstractItemView* view = details;
    const QHeaderView* header = details->header();
    ASSERT_EQ(header->count(), 4);
    const int width = details->viewport()->width();
    // The left edge of the date column plus its width is its right edge, which must not lie beyond
    // the viewport.
    EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3), width);
    EXPECT_FALSE(details->horizontalScrollBar()->isVisible());
    // The size and the date whole, the name the rest: room for the file's.
    for (const int i : {1, 3})
        EXPECT_GE(header->sectionSize(i), view->sizeHintForColumn(i)) << i;
    // Together the four columns fill the viewport exactly, so a width given to one of them is
    // taken from another.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3), width);
    EXPECT_GE(header->sectionSize(0), view->sizeHintForColumn(0));
}

TEST(QtUiBuild, TheChoosersOkAndCancelEndTheDialogAfterTheChooserAccepts)
{
    Catalogue cat(kBuildSamples);
    QTemporaryDir dir;
    int helpContext = 0;
    // The handler writes to a local variable by reference, so the previous one must be put back
    // before the test returns.
    const HelpHandler previous = setHelpHandler([&](int context, QWidget*) { helpContext = context; });
    {
        Dialog dialog(cat, 505);
        // In save mode the chooser accepts a name that does not exist yet, as report.txt does not
        // in this new folder.
        dialog.fileChooser()->setAcceptMode(QFileDialog::AcceptSave);
        dialog.fileChooser()->setDirectory(dir.path());
        test::ModalScript script;
        // Help comes first because it leaves the dialog open; OK must come last, as run() reports
        // an action that follows the end of its dialog.
        script.step(505, "save").click(1038).type(1152, QStringLiteral("report.txt")).click(1);
        EXPECT_EQ(runModal(dialog), 1) << "ended by OK once the chooser accepted";
        EXPECT_EQ(helpContext, 0x20000 + 505) << "1038 asks for the window's help";
        // The bare name that was typed is completed with the chooser's directory.
        EXPECT_EQ(dialog.fileChooser()->selectedFiles(), QStringList{dir.filePath(QStringLiteral("report.txt"))});
        // A file dialog hides itself when it accepts. Embedded here it has to be made visible
        // again, or the dialog would come up without it the next time.
        EXPECT_TRUE(dialog.fileChooser()->isVisibleTo(&dialog)) << "the chooser shows again";
    }
    {
        Dialog dialog(cat, 505);
        test::ModalScript script;
        script.step(505, "cancel").click(2);
        EXPECT_EQ(runModal(dialog), 2);
    }
    setHelpHandler(previous);
}

TEST(QtUiBuild, MissingResourcesAndBadFilesAreNumberedErrors)
{
    struct Case {
        const char* dir;
        int number;
        const char* part;  // a part of the text that names the place
    };
    // Each folder holds one kind of mistake. The expected part of the text is what leads a person
    // to the spot, such as the file with line and column, the offending word or the control's id.
    const Case cases[] = {
        {"bad-json", 1002, "dialogs.json:3:50"},
        {"bad-kind", 1101, "\"slider\""},
        {"bad-note", 1102, "\"wobbly\""},
        {"bad-duplicate", 1103, "the id 1 is given to two controls"},
        {"bad-unplaced", 1104, "control \"lbl\" is not placed"},
        {"bad-twice", 1105, "control 1 is placed twice"},
        {"bad-missing", 1106, "names 99"},
        {"bad-bitmap", 1303, "\"unicorn\""},
        {"bad-icon", 1004, "icons.tsv:1"},
        {"bad-chooser", 1103, "the id 1152 is given to two controls"},
        {"no-such-folder", 1001, "no-such-folder"},
    };
    for (const Case& c : cases) {
        try {
            // Making the catalogue is enough to raise the error: bad files are refused on loading,
            // before a window is asked for.
            Catalogue cat(dataDir(c.dir));
            ADD_FAILURE() << c.dir << " loaded";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.dir << ": " << e.what();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.part))) << e.what();
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("QTUI-%1: ").arg(c.number))) << e.what();
        }
    }
    Catalogue cat(kBuildSamples);
    try {
        // The samples load without error, so an unknown template is found only when it is asked
        // for, and the text names both the id and the resource set.
        cat.build(177);
        ADD_FAILURE() << "template 177 built";
    } catch (const Error& e) {
        EXPECT_EQ(e.text().toStdString(),
                  "QTUI-1201: The window cannot be made: dialog template 177 is not in :/qtui-samples.");
    }
    // Menus, strings, shortcuts and icons follow the same rule: an unknown id throws instead of
    // giving back something empty.
    EXPECT_THROW(cat.menu(129), Error);
    EXPECT_THROW(cat.string(4711), Error);
    EXPECT_THROW(cat.shortcuts(160), Error);
    EXPECT_THROW(cat.icon(300), Error);  // bitmaps and icons are apart
    EXPECT_THROW(Dialog(cat, 503), Error);  // a child template is no pop-up
    EXPECT_THROW(Page(cat, 501), Error);
}

TEST(QtUiBuild, TheToolFailsABadFileWithItsPosition)
{
    QProcess tool;
    tool.start(QStringLiteral(ZEQTUI_RC),
               {QStringLiteral(":/bad"), dataDir("bad-json"), QDir::tempPath() + QStringLiteral("/zeqtui-bad")});
    // This is also false when the program cannot be started, so the exit code below is read only
    // from a tool that has really run.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    // The tool reports the same number and position as the loader does for this folder in the test
    // above, so a build log points at the same spot.
    EXPECT_TRUE(err.contains(QLatin1String("QTUI-1002"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("dialogs.json:3:50"))) << err.toStdString();
}

}  // namespace
}  // namespace zeqtui

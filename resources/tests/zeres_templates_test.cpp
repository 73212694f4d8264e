// The dialog templates of the resource library. What the windows' code and
// their users rely on is fixed in one compact table: each template's
// caption, size and kind of window, and its controls' ids and kinds in tab
// order. What the builder must do with a template is checked against the
// template itself: every control there with its class, text and notes, in
// tab order; the hidden and disabled ones start so; the initial items; the
// sizes; the file choosers' standard parts. One picture of each window
// goes to build/artefacts.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "zeqtui_test.h"
#include "zeres_fixture.h"
#include "zeres_ids.h"

namespace zeres {
namespace {

using zeqtui::Window;

struct TemplateRow {
    int id;
    const char* caption;
    QSize size;
    bool popup;  // as built: the rule pages 242 and 299 are sheet pages
    // The template's own controls in tab order (a file chooser's standard
    // parts are the layer's): the id (none for -1, a control code never
    // addresses) and the kind's code of kinds() below, "*" for a password.
    const char* controls;
};

// The templates as the windows' code uses them.
const std::vector<TemplateRow>& templates()
{
    static const std::vector<TemplateRow> table{
        {100, "About Corvan Tunivar", {218, 61}, true, "i 1238c 1d"},
        {150, "Connect Repository", {203, 149}, true, "1088e 1089e* 1090e 1d 2p 9p g l l l"},
        {169, "", {362, 245}, false, ""},
        {187, "View/Edit", {340, 210}, false, "1047t"},
        {274, "Attributes", {376, 206}, false, "1087v"},
        {288, "Corvan Tunivar", {442, 145}, true, "1006p 1001e 1211l 1210l 1007p 1009p"},
        {305, "Corvan Tunivar - Work In Progress", {245, 37}, true, "1069l 1250l"},
        {5028, "Open", {264, 191}, true, "5022x 5021x 5026x l"},
        {5029, "Open", {264, 210}, true, "l 5012x 5013x 5014x 5015x 5016x 5017x 5019x 1236x 1237x"},
        {145, "Recommendation Detail", {405, 202}, true, "1d 1076l 1077e"},
        {161, "Collect", {340, 210}, false, "1013p 1093x 1091x 1095x 1096x 1097x 1042l 1044l 1043l 1046l 1047l l l f"},
        {164, "Implement", {340, 210}, false, "1203p 1087v"},
        {166, "Analyze", {340, 210}, false, "1148p 1149p 1001e g l 1147l"},
        {170, "Open Tuning Session", {187, 188}, true, "1049b 1001e 1d 2p 9p"},
        {172, "Review Recommendations", {340, 210}, false, "1059p 1048t 1120L l"},
        {190, "Session", {227, 227}, false, "1098e 1099e l l f l"},
        {191,
         "Scope",
         {227, 227},
         false,
         "1102x 1104x 1103x 1105x 1114p 1115p 1072x 1106x 1122p 1123p 1107x 1108x 1120p 1121p 1116g 1117g 1118g"},
        {192, "Database", {227, 227}, false, "1063e 1064e* 1109e 1206e 1110L 1009r 1010r 1134l 1135l 1136l 1205l f"},
        {242, "<template>", {362, 186}, false, "1144v"},
        {280,
         "Database",
         {290, 224},
         false,
         "1166r 1113C 1171r 1172e 1167p 1183e 1189p 1198x 1169x 1170x 1168x 1199x g g 1191l 1196l 1197l"},
        {281,
         "Instance",
         {290, 225},
         false,
         "1166r 1185b 1112p 1130p 1186b 1171r 1172e 1167p 1180x 1179x 1163L 1164L g g 1195l 1194l 1187l 1188l 1191l "
         "1220l"},
        {282,
         "Schema",
         {290, 225},
         false,
         "1166m 1113C 1181p 1182m 1184e 1183e 1189p 1172e 1167p 1226t 1227t 1232g 1231l 1233g 1214x 1224m 1223m "
         "1010m 1011m 1209e 1222x 1229x g g 1187l 1188l 1191l 1197l 1196l 1204l 1225x 1112p 1130p 1230m 1170m 1246m"},
        {283,
         "Workload",
         {290, 225},
         false,
         "1184m 1063e 1064e* 1218e 1022m 1171m 1172e 1167p 1009m 1170m 1213x 1160x 1214x g g 1191l 1123l 1124l "
         "1192l"},
        {284, "Environment", {290, 225}, false, "1171r 1172e 1167p 1173r 1023x 1009x 1170x g g 1191l"},
        {285, "Rules", {376, 207}, false, "1144v 1219T"},
        {286, "", {340, 210}, false, "1006p 1256o 1240l"},
        {299, "<template>", {245, 226}, false, "1144v"},
    };
    return table;
}

struct KindCode {
    char code;
    const char* word;  // as the template writes it
    const char* cls;  // the widget's class
};

const std::vector<KindCode>& kinds()
{
    static const std::vector<KindCode> table{
        {'e', "edit", "QLineEdit"},
        {'l', "label", "QLabel"},
        {'c', "centred label", "QLabel"},
        {'i', "icon", "QLabel"},
        {'p', "push button", "QPushButton"},
        {'d', "default push button", "QPushButton"},
        {'o', "owner-drawn button", "QPushButton"},
        {'x', "check box", "QCheckBox"},
        {'r', "radio button", "QRadioButton"},
        {'m', "radio button (not automatic)", "QRadioButton"},
        {'g', "group box", "QGroupBox"},
        {'L', "drop-down list", "QComboBox"},
        {'C', "drop-down combo box", "QComboBox"},
        {'b', "list box", "QListWidget"},
        {'t', "tree view", "QTreeView"},
        {'v', "list view", "QTreeView"},
        {'T', "tab control", "QTabBar"},
        {'f', "gray frame line", "QFrame"},
    };
    return table;
}

const KindCode* kindOf(const QString& word)
{
    for (const KindCode& k : kinds())
        if (word == QLatin1String(k.word))
            return &k;
    return nullptr;
}

// A template's own controls as the table writes them.
std::string signature(const zeqtui::Template& def)
{
    std::string out;
    for (const zeqtui::ControlDef& c : def.controls) {
        if (c.kind == zeqtui::Kind::FileChooser)
            continue;
        const KindCode* k = kindOf(c.kindWord);
        if (!out.empty())
            out += ' ';
        if (c.id != -1)
            out += std::to_string(c.id);
        out += k != nullptr ? k->code : '?';
        if (c.notes & zeqtui::NotePassword)
            out += '*';
    }
    return out;
}

QString textOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* multi = qobject_cast<const QPlainTextEdit*>(w))
        return multi->toPlainText();
    return {};
}

// The widget a control of id -1 became: the one of its class with its text
// that no earlier row took.
QWidget* unaddressed(const Window& window, const char* cls, const QString& text, std::vector<QWidget*>& taken)
{
    for (QWidget* w : window.widget()->findChildren<QWidget*>()) {
        if (!w->inherits(cls) || window.controls().idOf(w) != -1 || textOf(w) != text)
            continue;
        if (std::find(taken.begin(), taken.end(), w) != taken.end())
            continue;
        taken.push_back(w);
        return w;
    }
    return nullptr;
}

std::vector<int> focusChain(const Window& window, int from, std::size_t count)
{
    std::vector<int> seen;
    QWidget* w = window.item(from);
    for (int guard = 0; guard < 2000 && seen.size() < count; ++guard, w = w->nextInFocusChain()) {
        const int id = window.controls().idOf(w);
        if (id != -1 && (w->focusPolicy() & Qt::TabFocus) && std::find(seen.begin(), seen.end(), id) == seen.end())
            seen.push_back(id);
    }
    return seen;
}

// Every template of the set has its row, and the row says what it is: a
// window added, removed or changed in what its code relies on shows here.
TEST(ResourceTemplates, TheTemplatesAreThoseOfTheTable)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    std::vector<int> inSet;
    for (const auto& [id, def] : cat.setOf(dlg::kAbout)->dialogs)
        inSet.push_back(id);
    std::vector<int> inTable;
    for (const TemplateRow& t : templates())
        inTable.push_back(t.id);
    std::sort(inTable.begin(), inTable.end());
    EXPECT_EQ(inSet, inTable);
    for (const TemplateRow& t : templates()) {
        SCOPED_TRACE(t.id);
        const zeqtui::Template& def = cat.dialogTemplate(t.id);
        EXPECT_EQ(def.caption, QString::fromUtf8(t.caption));
        EXPECT_EQ(def.size, t.size);
        EXPECT_EQ(def.popup, t.popup);
        EXPECT_EQ(def.fontFace, t.id >= 5028 ? "Helv" : "MS Sans Serif");
        EXPECT_EQ(def.fontPoints, 8);
        EXPECT_EQ(def.helpContext, 0x20000 + t.id);
        EXPECT_EQ(signature(def), t.controls);
    }
}

// Every template builds into the window it defines: each of its own
// controls (a file chooser's standard parts are the layer's) as the class
// of its kind with its text, hidden or disabled as its notes say, and the
// addressed ones in its order along the focus chain.
TEST(ResourceTemplates, EveryTemplateBuildsTheControlsItDefines)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    for (const auto& [id, def] : cat.setOf(dlg::kAbout)->dialogs) {
        SCOPED_TRACE(id);
        std::unique_ptr<Window> window = cat.build(id);
        EXPECT_EQ(window->widget()->windowTitle(), def.caption);
        std::vector<QWidget*> taken;
        std::vector<int> tabOrder;
        for (const zeqtui::ControlDef& c : def.controls) {
            if (c.kind == zeqtui::Kind::FileChooser)
                continue;
            SCOPED_TRACE(testing::Message() << "control " << c.id << " \"" << c.text.toStdString() << "\"");
            const KindCode* k = kindOf(c.kindWord);
            ASSERT_NE(k, nullptr) << c.kindWord.toStdString();
            const bool multiLine = (c.notes & zeqtui::NoteMultiLine) != 0;
            const char* cls = multiLine ? "QPlainTextEdit" : k->cls;
            const bool textless = k->code == 'i' || k->code == 'f';
            QWidget* w =
                c.id == -1 ? unaddressed(*window, cls, textless ? QString() : c.text, taken) : window->item(c.id);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->inherits(cls)) << w->metaObject()->className();
            if (!textless) {
                EXPECT_EQ(textOf(w), c.text);
            }
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(edit->echoMode() == QLineEdit::Password, (c.notes & zeqtui::NotePassword) != 0);
            }
            EXPECT_EQ(w->isHidden(), (c.notes & zeqtui::NoteHidden) != 0);
            EXPECT_EQ(w->isEnabled(), (c.notes & zeqtui::NoteDisabled) == 0);
            if (c.id != -1 && (w->focusPolicy() & Qt::TabFocus))
                tabOrder.push_back(c.id);
        }
        if (!tabOrder.empty()) {
            EXPECT_EQ(focusChain(*window, tabOrder.front(), tabOrder.size()), tabOrder) << "tab order";
        }
    }
}

TEST(ResourceTemplates, HiddenAndDisabledControlsAndInitialItems)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    struct State {
        int templ;
        int id;
        bool hidden;
        bool disabled;
    };
    const State states[] = {
        {282, 1229, true, false}, {284, 1173, true, false}, {286, 1006, true, false}, {172, 1120, true, true}};
    for (const State& s : states) {
        std::unique_ptr<Window> window = cat.build(s.templ);
        window->widget()->show();
        EXPECT_EQ(window->item(s.id)->isVisible(), !s.hidden) << s.templ << "/" << s.id;
        EXPECT_EQ(window->item(s.id)->isEnabled(), !s.disabled) << s.templ << "/" << s.id;
    }
    std::unique_ptr<Window> page = cat.build(dlg::kRecommendationPage);
    auto* view = page->itemAs<QComboBox>(ctl::kRecommendationView);
    ASSERT_EQ(view->count(), 2);
    EXPECT_EQ(view->itemText(0), "Checklist");
    EXPECT_EQ(view->itemText(1), "Hierarchy");
    page->widget()->show();
    int viewLabels = 0;
    for (QLabel* label : page->widget()->findChildren<QLabel*>()) {
        if (label->text() == "View:") {
            ++viewLabels;
            EXPECT_TRUE(label->isHidden() && !label->isEnabled());
        }
    }
    EXPECT_EQ(viewLabels, 1);
    // The About box shows the application icon, not bitmap 128 (a strip).
    std::unique_ptr<Window> about = cat.build(dlg::kAbout);
    bool iconShown = false;
    for (QLabel* label : about->widget()->findChildren<QLabel*>())
        iconShown = iconShown || label->pixmap().size() == QSize(32, 32);
    EXPECT_TRUE(iconShown);
}

TEST(ResourceTemplates, WindowsKeepTheirTemplateSizes)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    for (const TemplateRow& t : templates()) {
        std::unique_ptr<Window> window = cat.build(t.id);
        zeqtui::test::grabArtefact(*window->widget(), QStringLiteral("zeres-%1").arg(t.id));
        EXPECT_TRUE(zeqtui::test::withinTemplate(*window)) << t.id;
    }
}

TEST(ResourceTemplates, TheSaveDialogsCarryTheChoosersStandardParts)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    for (const int id : {dlg::kExportFile, dlg::kReportFile}) {
        std::unique_ptr<Window> window = cat.build(id);
        ASSERT_NE(window->fileChooser(), nullptr) << id;
        for (const int part : {ctl::kFileNameLabel, ctl::kFileName, ctl::kFileList, ctl::kCurrentFolder, ctl::kFolders,
                               ctl::kFileTypesLabel, ctl::kFileTypes, ctl::kOk, ctl::kCancel, ctl::kFileHelp})
            EXPECT_NE(window->item(part), nullptr) << id << "/" << part;
    }
}

}  // namespace
}  // namespace zeres

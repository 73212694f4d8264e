// The dialog templates of the resource library: every one builds, every
// control of its table is there with its kind, text and notes, in tab order;
// the hidden and disabled ones start so; the initial items; the sizes; the
// file choosers' standard parts. One picture of each window goes to
// build/artefacts.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "zeqtui_test.h"
#include "zeres_fixture.h"
#include "zeres_ids.h"

namespace zeres {
namespace {

using zeqtui::Window;

struct Row {
    int id;
    char kind;  // the codes of kinds() below
    const char* text;
    const char* notes;
};

struct TemplateRows {
    int id;
    const char* caption;
    QSize size;
    bool popup;  // as built: the rule pages 242 and 299 are sheet pages
    std::vector<Row> rows;
};

// The templates' tables, typed apart from the resource files.
const std::vector<TemplateRows>& templates()
{
    static const std::vector<TemplateRows> table{
        {100,
         "About Corvan Tunivar",
         {218, 61},
         true,
         {{-1, 'i', "#128", ""}, {1238, 'c', "<title text>", "sunken"}, {1, 'd', "OK", ""}}},
        {150,
         "Connect Repository",
         {203, 149},
         true,
         {{1088, 'e', "", ""},
          {1089, 'e', "", "password"},
          {1090, 'e', "", ""},
          {1, 'd', "OK", ""},
          {2, 'p', "Cancel", ""},
          {9, 'p', "Help", ""},
          {-1, 'g', "Repository", ""},
          {-1, 'l', "Username", ""},
          {-1, 'l', "Password", ""},
          {-1, 'l', "Service", ""}}},
        {169, "", {362, 245}, false, {}},
        {187,
         "View/Edit",
         {340, 210},
         false,
         {{1047, 't', "", "buttons; lines; lines at root; selection always shown"}}},
        {274, "Attributes", {376, 206}, false, {{1087, 'v', "", "report view; single selection; owner-drawn"}}},
        {288,
         "Corvan Tunivar",
         {442, 145},
         true,
         {{1006, 'p', "button 1", ""},
          {1001, 'e', "", "multi-line; read-only; vertical scroll bar"},
          {1211, 'l', "Static", ""},
          {1210, 'l', "<icon>", ""},
          {1007, 'p', "button 2", ""},
          {1009, 'p', "button 3", ""}}},
        {305,
         "Corvan Tunivar - Work In Progress",
         {245, 37},
         true,
         {{1069, 'l', "static", "sunken"}, {1250, 'l', "Static", ""}}},
        {5028,
         "Open",
         {264, 191},
         true,
         {{5022, 'x', "Save Tunivar Data (.KWF)", ""},
          {5021, 'x', "Save SQL Data (.SQL)", ""},
          {5026, 'x', "Save Associated Rules (.KR)", ""},
          {-1, 'l', "Options:", ""}}},
        {5029,
         "Open",
         {264, 210},
         true,
         {{-1, 'l', "Include Sections:", ""},
          {5012, 'x', "Database", ""},
          {5013, 'x', "Instance", ""},
          {5014, 'x', "Schema", ""},
          {5015, 'x', "Tablespace", ""},
          {5016, 'x', "Database Users", ""},
          {5017, 'x', "Environment", ""},
          {5019, 'x', "Rules", ""},
          {1236, 'x', "Public Synonyms", ""},
          {1237, 'x', "Workload", ""}}},
        {145,
         "Recommendation Detail",
         {405, 202},
         true,
         {{1, 'd', "Continue", ""},
          {1076, 'l', "Recommendation", ""},
          {1077, 'e', "", "multi-line; read-only; vertical scroll bar; horizontal scroll bar"}}},
        {161,
         "Collect",
         {340, 210},
         false,
         {{1013, 'p', "Setup Collection...", ""},
          {1093, 'x', "Database", ""},
          {1091, 'x', "Instance", ""},
          {1095, 'x', "Schema", ""},
          {1096, 'x', "Environment", ""},
          {1097, 'x', "Workload", ""},
          {1042, 'l', "Never", ""},
          {1044, 'l', "Never", ""},
          {1043, 'l', "Never", ""},
          {1046, 'l', "Never", ""},
          {1047, 'l', "Never", ""},
          {-1, 'l', "Collection Class", ""},
          {-1, 'l', "Last Collected", ""},
          {-1, 'f', "", ""}}},
        {164,
         "Implement",
         {340, 210},
         false,
         {{1203, 'p', "Generate Files", ""}, {1087, 'v', "", "report view; single selection; owner-drawn"}}},
        {166,
         "Analyze",
         {340, 210},
         false,
         {{1148, 'p', "Perform Analysis", ""},
          {1149, 'p', "View Control Parameters", ""},
          {1001, 'e', "", "multi-line; read-only; vertical scroll bar; horizontal scroll bar"},
          {-1, 'g', "Session Status", ""},
          {-1, 'l', "Last analysis date:", ""},
          {1147, 'l', "Never", ""}}},
        {170,
         "Open Tuning Session",
         {187, 188},
         true,
         {{1049, 'b', "", ""},
          {1001, 'e', "", "read-only"},
          {1, 'd', "OK", ""},
          {2, 'p', "Cancel", ""},
          {9, 'p', "Help", ""}}},
        {172,
         "Review Recommendations",
         {340, 210},
         false,
         {{1059, 'p', "View Detail", ""},
          {1048, 't', "", "buttons; lines; lines at root; selection always shown"},
          {1120, 'L', "", "hidden; disabled; sorted"},
          {-1, 'l', "View:", "hidden; disabled"}}},
        {190,
         "Session",
         {227, 227},
         false,
         {{1098, 'e', "", ""},
          {1099, 'e', "", "multi-line; accepts Enter"},
          {-1, 'l', "Tuning Session Name:", ""},
          {-1, 'l', "Description:", ""},
          {-1, 'f', "", ""},
          {-1, 'l',
           "Enter a unique tuning session name and then set the tuning session scope and specify at least one instance "
           "before continuing.",
           ""}}},
        {191,
         "Scope",
         {227, 227},
         false,
         {{1102, 'x', "SGA", ""},
          {1104, 'x', "I/O", ""},
          {1103, 'x', "Parallel Query", ""},
          {1105, 'x', "Sort", ""},
          {1114, 'p', "All", ""},
          {1115, 'p', "None", ""},
          {1072, 'x', "SQL Tuning", ""},
          {1106, 'x', "Access Methods", ""},
          {1122, 'p', "All", ""},
          {1123, 'p', "None", ""},
          {1107, 'x', "Sizing", ""},
          {1108, 'x', "Placement", ""},
          {1120, 'p', "All", ""},
          {1121, 'p', "None", ""},
          {1116, 'g', "Instance", ""},
          {1117, 'g', "Application", ""},
          {1118, 'g', "Structure", ""}}},
        {192,
         "Database",
         {227, 227},
         false,
         {{1063, 'e', "", ""},
          {1064, 'e', "", "password"},
          {1109, 'e', "", ""},
          {1206, 'e', "", ""},
          {1110, 'L', "", "sorted"},
          {1009, 'r', "Database Connect", ""},
          {1010, 'r', "Database Link", ""},
          {1134, 'l', "Username", ""},
          {1135, 'l', "Password", ""},
          {1136, 'l', "Service", ""},
          {1205, 'l', "Database Name:", ""},
          {-1, 'f', "", ""}}},
        {242, "<template>", {362, 186}, false, {{1144, 'v', "", "report view; single selection; owner-drawn"}}},
        {280,
         "Database",
         {290, 224},
         false,
         {{1166, 'r', "Instance", ""},
          {1113, 'C', "", "sorted"},
          {1171, 'r', "File(s)", ""},
          {1172, 'e', "", ""},
          {1167, 'p', "Select...", ""},
          {1183, 'e', "", ""},
          {1189, 'p', "Select...", ""},
          {1198, 'x', "Name/Version", ""},
          {1169, 'x', "Database Users", ""},
          {1170, 'x', "Overwrite Existing", ""},
          {1168, 'x', "Tablespaces", ""},
          {1199, 'x', "Public Synonyms", ""},
          {-1, 'g', "Source", ""},
          {-1, 'g', "Options", ""},
          {1191, 'l', "<message>", ""},
          {1196, 'l', "Name/Ver (KWF)", ""},
          {1197, 'l', "All Other (SQL)", ""}}},
        {281,
         "Instance",
         {290, 225},
         false,
         {{1166, 'r', "Instance", ""},
          {1185, 'b', "", "sorted; extended selection"},
          {1112, 'p', ">", ""},
          {1130, 'p', "<", ""},
          {1186, 'b', "", "sorted; extended selection"},
          {1171, 'r', "KWF File", ""},
          {1172, 'e', "", ""},
          {1167, 'p', "Select...", ""},
          {1180, 'x', "Instance Statistics", ""},
          {1179, 'x', "Instance Parameters", ""},
          {1163, 'L', "", ""},
          {1164, 'L', "", ""},
          {-1, 'g', "Source", ""},
          {-1, 'g', "Options", ""},
          {1195, 'l', "Duration", ""},
          {1194, 'l', "Sample Frequency", ""},
          {1187, 'l', "Do Not Collect", ""},
          {1188, 'l', "Collect", ""},
          {1191, 'l', "<message>", ""},
          {1220, 'l', "Static", "sunken"}}},
        {282,
         "Schema",
         {290, 225},
         false,
         {{1166, 'm', "Instance", ""},
          {1113, 'C', "", "sorted"},
          {1181, 'p', "Get Schemas", ""},
          {1182, 'm', "File(s)", ""},
          {1184, 'e', "", ""},
          {1183, 'e', "", ""},
          {1189, 'p', "Select...", ""},
          {1172, 'e', "", ""},
          {1167, 'p', "Select...", ""},
          {1226, 't', "", "buttons; lines; lines at root; selection always shown"},
          {1227, 't', "", "buttons; lines; lines at root; selection always shown"},
          {1232, 'g', "", ""},
          {1231, 'l', "Overwrite Existing", ""},
          {1233, 'g', "", ""},
          {1214, 'x', "Statistics", ""},
          {1224, 'm', "Tunivar Scan", ""},
          {1223, 'm', "SQL ANALYZE", ""},
          {1010, 'm', "Full Scan", ""},
          {1011, 'm', "Estimated/Limit:", ""},
          {1209, 'e', "", ""},
          {1222, 'x', "Scan Columns", ""},
          {1229, 'x', "Row Chaining", "hidden"},
          {-1, 'g', "Source", ""},
          {-1, 'g', "Options", ""},
          {1187, 'l', "Do Not Collect", ""},
          {1188, 'l', "Collect", ""},
          {1191, 'l', "<message>", ""},
          {1197, 'l', "Schema (SQL)", ""},
          {1196, 'l', "Statistics (KWF)", ""},
          {1204, 'l', "Schema Name:", ""},
          {1225, 'x', "Schema", ""},
          {1112, 'p', ">", ""},
          {1130, 'p', "<", ""},
          {1230, 'm', "Table", ""},
          {1170, 'm', "Schema", ""},
          {1246, 'm', "None", ""}}},
        {283,
         "Workload",
         {290, 225},
         false,
         {{1184, 'm', "Trace", ""},
          {1063, 'e', "", ""},
          {1064, 'e', "", "password"},
          {1218, 'e', "", ""},
          {1022, 'm', "SQL Cache (all instances)", ""},
          {1171, 'm', "KWF File", ""},
          {1172, 'e', "", ""},
          {1167, 'p', "Select...", ""},
          {1009, 'm', "Append To Existing", ""},
          {1170, 'm', "Overwrite Existing", ""},
          {1213, 'x', "Save Invalid Requests", ""},
          {1160, 'x', "Collapse", ""},
          {1214, 'x', "Include Trace Statistics", ""},
          {-1, 'g', "Source", ""},
          {-1, 'g', "Options", ""},
          {1191, 'l', "<message>", ""},
          {1123, 'l', "User", ""},
          {1124, 'l', "Password", ""},
          {1192, 'l', "Service", ""}}},
        {284,
         "Environment",
         {290, 225},
         false,
         {{1171, 'r', "KWF File", ""},
          {1172, 'e', "", ""},
          {1167, 'p', "Select...", ""},
          {1173, 'r', "User Input (enter manually now)", "hidden"},
          {1023, 'x', "Device Data", ""},
          {1009, 'x', "System/Node Data", ""},
          {1170, 'x', "Overwrite Existing", ""},
          {-1, 'g', "Source", ""},
          {-1, 'g', "Options", ""},
          {1191, 'l', "<message>", ""}}},
        {285,
         "Rules",
         {376, 207},
         false,
         {{1144, 'v', "", "report view; single selection; owner-drawn"}, {1219, 'T', "", ""}}},
        {286,
         "",
         {340, 210},
         false,
         {{1006, 'p', "do not delete of make this control visible", "hidden"},
          {1256, 'o', "Button2", ""},
          {1240, 'l', "< product version text >", ""}}},
        {299, "<template>", {245, 226}, false, {{1144, 'v', "", "report view; single selection; owner-drawn"}}},
    };
    return table;
}

struct KindCode {
    char code;
    const char* word;  // as the template writes it
    const char* cls;  // the widget's class
};

const KindCode* kind(char code)
{
    static const KindCode kinds[] = {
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
    for (const KindCode& k : kinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

unsigned notesOf(const QString& words)
{
    static const std::pair<const char*, unsigned> names[] = {
        {"hidden", zeqtui::NoteHidden},
        {"disabled", zeqtui::NoteDisabled},
        {"multi-line", zeqtui::NoteMultiLine},
        {"read-only", zeqtui::NoteReadOnly},
        {"vertical scroll bar", zeqtui::NoteVScroll},
        {"horizontal scroll bar", zeqtui::NoteHScroll},
        {"password", zeqtui::NotePassword},
        {"accepts Enter", zeqtui::NoteAcceptsEnter},
        {"sunken", zeqtui::NoteSunken},
        {"sorted", zeqtui::NoteSorted},
        {"extended selection", zeqtui::NoteExtendedSelection},
        {"report view", zeqtui::NoteReportView},
        {"single selection", zeqtui::NoteSingleSelection},
        {"owner-drawn", zeqtui::NoteOwnerDrawn},
        {"buttons", zeqtui::NoteButtons},
        {"lines", zeqtui::NoteLines},
        {"lines at root", zeqtui::NoteLinesAtRoot},
        {"selection always shown", zeqtui::NoteSelectionAlwaysShown},
    };
    unsigned bits = 0;
    for (const QString& word : words.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool known = false;
        for (const auto& [name, bit] : names)
            if (word.trimmed() == QLatin1String(name)) {
                bits |= bit;
                known = true;
            }
        EXPECT_TRUE(known) << word.toStdString();
    }
    return bits;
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

TEST(ResourceTemplates, EveryTemplateBuildsWithTheControlsOfItsTable)
{
    const zeqtui::Catalogue& cat = test::catalogue();
    ASSERT_EQ(templates().size(), 27u);
    for (const TemplateRows& t : templates()) {
        SCOPED_TRACE(t.id);
        const zeqtui::Template& def = cat.dialogTemplate(t.id);
        EXPECT_EQ(def.caption, QString::fromUtf8(t.caption));
        EXPECT_EQ(def.size, t.size);
        EXPECT_EQ(def.popup, t.popup);
        EXPECT_EQ(def.fontFace, t.id >= 5028 ? "Helv" : "MS Sans Serif");
        EXPECT_EQ(def.fontPoints, 8);
        EXPECT_EQ(def.helpContext, 0x20000 + t.id);
        std::unique_ptr<Window> window = cat.build(t.id);
        EXPECT_EQ(window->widget()->windowTitle(), QString::fromUtf8(t.caption));

        // The template's own controls in the table's order (a file
        // chooser's standard parts are the layer's, not the table's).
        std::vector<const zeqtui::ControlDef*> own;
        for (const zeqtui::ControlDef& c : def.controls)
            if (c.kind != zeqtui::Kind::FileChooser)
                own.push_back(&c);
        ASSERT_EQ(own.size(), t.rows.size());
        std::vector<QWidget*> taken;
        std::vector<int> tabOrder;
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const Row& row = t.rows[i];
            const KindCode* k = kind(row.kind);
            ASSERT_NE(k, nullptr) << row.kind;
            const QString text = QString::fromUtf8(row.text);
            SCOPED_TRACE(testing::Message() << "control " << row.id << " \"" << row.text << "\"");
            EXPECT_EQ(own[i]->id, row.id);
            EXPECT_EQ(own[i]->kindWord, k->word);
            EXPECT_EQ(own[i]->text, text);
            EXPECT_EQ(own[i]->notes, notesOf(QString::fromUtf8(row.notes)));
            const bool multiLine = (own[i]->notes & zeqtui::NoteMultiLine) != 0;
            const char* cls = multiLine ? "QPlainTextEdit" : k->cls;
            QWidget* w = row.id == -1
                ? unaddressed(*window, cls, row.kind == 'i' || row.kind == 'f' ? QString() : text, taken)
                : window->item(row.id);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->inherits(cls)) << w->metaObject()->className();
            if (row.kind != 'i' && row.kind != 'f') {
                EXPECT_EQ(textOf(w), text);
            }
            EXPECT_EQ(w->isHidden(), (own[i]->notes & zeqtui::NoteHidden) != 0);
            EXPECT_EQ(w->isEnabled(), (own[i]->notes & zeqtui::NoteDisabled) == 0);
            if (row.id != -1 && (w->focusPolicy() & Qt::TabFocus))
                tabOrder.push_back(row.id);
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
    for (const TemplateRows& t : templates()) {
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

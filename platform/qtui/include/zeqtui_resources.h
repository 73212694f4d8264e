// The resource set of one prefix (":/zeres", ":/dpkview", ...), parsed from
// its files: dialogs.json, menus.json, accelerators.json, strings.tsv,
// bitmaps.tsv and icons.tsv (platform/qtui/README.md describes their form).
//
// Parsing checks everything a window build relies on (kinds, notes, unique
// ids, every control placed once in the layout), so a set that parses builds
// every one of its templates. A set is parsed once per prefix and shared; it
// never changes afterwards.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QColor>
#include <QKeySequence>
#include <QSize>
#include <QString>
#include <QStringList>

namespace zeqtui {

// The kinds of control a template names, one table for the whole layer
// (zeqtui_kinds.cpp maps the words of the templates onto them).
enum class Kind {
    Edit,  // QLineEdit, or QPlainTextEdit when "multi-line"
    Label,  // QLabel
    CentredLabel,  // QLabel, centred
    Icon,  // QLabel showing the bitmap named by its text "#id"
    PushButton,  // QPushButton
    DefaultPushButton,  // QPushButton, the window's default button
    OwnerDrawnButton,  // QPushButton whose face the window paints or replaces
    CheckBox,  // QCheckBox
    RadioButton,  // QRadioButton, exclusive within its group
    ManualRadioButton,  // QRadioButton that a click does not check
    GroupBox,  // QGroupBox
    DropDownList,  // QComboBox, not editable
    DropDownCombo,  // QComboBox, editable
    ListBox,  // QListWidget
    TreeView,  // QTreeView
    ListView,  // QTreeView without root decoration (report view)
    TabControl,  // QTabBar
    FrameLine,  // QFrame, a horizontal line
    ProgressBar,  // QProgressBar
    FileChooser,  // QFileDialog (not native) as a widget
};

// Notes of a control, in the templates' words.
enum Note : unsigned {
    NoteHidden = 1u << 0,  // "hidden"
    NoteDisabled = 1u << 1,  // "disabled"
    NoteMultiLine = 1u << 2,  // "multi-line"
    NoteReadOnly = 1u << 3,  // "read-only"
    NoteVScroll = 1u << 4,  // "vertical scroll bar"
    NoteHScroll = 1u << 5,  // "horizontal scroll bar"
    NotePassword = 1u << 6,  // "password"
    NoteAcceptsEnter = 1u << 7,  // "accepts Enter"
    NoteSunken = 1u << 8,  // "sunken"
    NoteSorted = 1u << 9,  // "sorted"
    NoteExtendedSelection = 1u << 10,  // "extended selection"
    NoteReportView = 1u << 11,  // "report view"
    NoteSingleSelection = 1u << 12,  // "single selection"
    NoteOwnerDrawn = 1u << 13,  // "owner-drawn"
    NoteButtons = 1u << 14,  // "buttons" (tree: expand buttons)
    NoteLines = 1u << 15,  // "lines"
    NoteLinesAtRoot = 1u << 16,  // "lines at root"
    NoteSelectionAlwaysShown = 1u << 17,  // "selection always shown"
    NoteGroup = 1u << 18,  // "group": a radio button that starts a new group
    NoteHelp = 1u << 19,  // "help": a button that asks for the window's help
    NoteBorder = 1u << 20,  // "border"
};

struct ControlDef {
    int id = -1;  // -1: never addressed by code
    Kind kind = Kind::Label;
    QString kindWord;  // as the template wrote it
    QString text;
    unsigned notes = 0;
    QStringList items;  // initial items of combo and list boxes, added in order
    QString key;  // the layout's name for a control of id -1
};

struct LayoutNode {
    enum class Type { Control, VBox, HBox, Grid, Form, Group, Buttons, Stretch, Space, Empty };
    Type type = Type::Empty;
    int control = -1;  // Control, Group: index into Template::controls
    int amount = 0;  // Space: dialog units; Stretch: factor
    bool centre = false;  // Buttons: centred instead of right-aligned
    std::vector<LayoutNode> children;  // VBox, HBox, Buttons; Group: one inner layout
    std::vector<std::vector<LayoutNode>> rows;  // Grid, Form (two cells a row)
};

struct Template {
    int id = 0;
    QString caption;
    QSize size;  // dialog units
    QString fontFace;  // kept as data; windows use the application font
    int fontPoints = 8;
    bool popup = true;  // else a child window (a page)
    bool compact = false;  // margins 4 x 3 dialog units, spacing 2
    int helpContext = 0;  // default 0x20000 + id
    std::vector<ControlDef> controls;  // template order = tab order
    LayoutNode layout;

    // Index of the control with that id in `controls`, or -1.
    int indexOf(int id) const;
};

struct MenuItem {
    QString text;  // with "&" mnemonics and "\t" before the key text
    int id = 0;  // command id; 0 for a pop-up or a separator
    bool separator = false;
    std::vector<MenuItem> items;  // a pop-up's entries
    bool isPopup() const { return !separator && id == 0; }
};

struct Accelerator {
    QKeySequence keys;
    int command = 0;
};

// One row of bitmaps.tsv: what the build-time tool draws, and what the
// layer needs to cut and mask it.
struct BitmapDef {
    int id = 0;
    QSize size;  // of the whole bitmap (a strip: all its images side by side)
    int images = 1;
    QStringList pictograms;  // one per image
    QStringList colours;  // "fill/line" per image, names of the 16 colours
    QString overlay;  // "none", "rules" (corner mark), "invalid" (red cross)
    QString mask;  // colour made transparent in image lists; "none": silver
    QSize imageSize() const { return QSize(size.width() / images, size.height()); }
    QColor maskColour() const;
};

// One row of icons.tsv: one pictogram drawn at each of the icon's sizes;
// the mask colour silver is transparent.
struct IconDef {
    int id = 0;
    std::vector<QSize> sizes;  // in the row's order
    QString pictogram;
    QString colours;  // "fill/line"
    QString overlay;  // as for bitmaps
    // The picture at `size` as a bitmap row of one image.
    BitmapDef bitmapAt(const QSize& size) const;
};

class ResourceSet {
public:
    // The shared, parsed set of `prefix` (":/zeres" or a directory path);
    // parsed on first use. Throws Error: 1001 when none of the six files is
    // there, 1002-1005 and 1101-1108 for a bad file.
    static std::shared_ptr<const ResourceSet> load(const QString& prefix);
    // Parses the set without the cache (the build-time tool, benchmarks).
    static std::shared_ptr<const ResourceSet> parse(const QString& prefix);

    QString prefix;
    std::map<int, Template> dialogs;
    std::map<int, std::vector<MenuItem>> menus;
    std::map<int, std::vector<Accelerator>> accelerators;
    std::map<int, QString> strings;
    std::map<int, BitmapDef> bitmaps;
    std::map<int, IconDef> icons;  // a name space of its own: icon 128 is not bitmap 128
};

// The 16 colours by name ("black", "maroon", "green", "olive", "navy",
// "purple", "teal", "silver", "gray", "red", "lime", "yellow", "blue",
// "fuchsia", "aqua", "white"); an invalid colour for another name.
QColor colourNamed(const QString& name);
// The 16 colours in the order above (a 4-bit bitmap's colour table).
const QList<QRgb>& sixteenColours();

}  // namespace zeqtui

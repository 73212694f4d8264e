// The kinds table: template words for kinds and notes, and the widget each
// control becomes with its initial text, items and states.
#include "zeqtui_kinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeView>

#include "zeqtui_catalogue.h"
#include "zeqtui_widgets.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

// Turns template words into kinds and note bits, and control definitions into Qt widgets.
// makeControl is the way in: makeWidget picks a maker by kind, the maker applies the notes that
// concern it, and disabled and hidden are then applied to whatever came back. Widgets are created
// under the parent passed in, which owns them. A file chooser is one control on the outside, but
// fileChooserParts also presents its inner widgets as controls with ids, found by object name or
// button role.
struct KindWord {
    const char* word;
    Kind kind;
};

// The Parts' words and their synonyms.
const KindWord kKindWords[] = {
    {"edit", Kind::Edit},
    {"label", Kind::Label},
    {"static", Kind::Label},
    {"centred label", Kind::CentredLabel},
    {"icon", Kind::Icon},
    {"push button", Kind::PushButton},
    {"button", Kind::PushButton},
    {"default push button", Kind::DefaultPushButton},
    {"default button", Kind::DefaultPushButton},
    {"owner-drawn button", Kind::OwnerDrawnButton},
    {"check box", Kind::CheckBox},
    {"auto check box", Kind::CheckBox},
    {"radio button", Kind::RadioButton},
    {"auto radio button", Kind::RadioButton},
    {"radio", Kind::RadioButton},
    {"radio button (not automatic)", Kind::ManualRadioButton},
    {"group box", Kind::GroupBox},
    {"drop-down list", Kind::DropDownList},
    {"drop-down combo box", Kind::DropDownCombo},
    {"list box", Kind::ListBox},
    {"tree view", Kind::TreeView},
    {"list view", Kind::ListView},
    {"tab control", Kind::TabControl},
    {"frame line", Kind::FrameLine},
    {"gray frame line", Kind::FrameLine},
    {"progress bar", Kind::ProgressBar},
    {"file chooser", Kind::FileChooser},
};

// Pairs a word with a note bit; the makers test the combined bits with a mask, so several notes
// can hold for one control.
struct NoteWord {
    const char* word;
    unsigned note;
};

const NoteWord kNoteWords[] = {
    {"hidden", NoteHidden},
    {"disabled", NoteDisabled},
    {"multi-line", NoteMultiLine},
    {"read-only", NoteReadOnly},
    {"vertical scroll bar", NoteVScroll},
    {"horizontal scroll bar", NoteHScroll},
    {"password", NotePassword},
    {"accepts Enter", NoteAcceptsEnter},
    {"sunken", NoteSunken},
    {"sorted", NoteSorted},
    {"extended selection", NoteExtendedSelection},
    {"report view", NoteReportView},
    {"single selection", NoteSingleSelection},
    {"owner-drawn", NoteOwnerDrawn},
    {"buttons", NoteButtons},
    {"lines", NoteLines},
    {"lines at root", NoteLinesAtRoot},
    {"selection always shown", NoteSelectionAlwaysShown},
    {"group", NoteGroup},
    {"help", NoteHelp},
    {"border", NoteBorder},
};

QWidget* makeEdit(const ControlDef& def, QWidget* parent)
{
    if (def.notes & NoteMultiLine) {
        auto* edit = new detail::MultiLineEdit(parent);
        // The text goes in before the signals are connected, so the template's own text is not cut
        // by the limit handler below.
        edit->setPlainText(def.text);
        edit->acceptsEnter = (def.notes & NoteAcceptsEnter) != 0;
        edit->setReadOnly(def.notes & NoteReadOnly);
        // Tab moves to the next control instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy((def.notes & NoteVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        if (def.notes & NoteHScroll) {
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        // Input beyond the limit is cut where it was inserted.
        auto inserted = std::make_shared<std::pair<int, int>>(0, 0);
        // The document reports contentsChange before the editor emits textChanged, so the handler
        // below finds the position and size of the change that triggered it. The pair is shared
        // because both handlers outlive this function.
        QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [inserted](int pos, int, int added) {
            *inserted = {pos, added};
        });
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, inserted] {
            // A negative limit means no limit. It is read at each change, so it can be set after
            // the editor is made.
            if (edit->limit < 0)
                return;
            // characterCount includes the closing paragraph separator, which is not text: an empty
            // document counts 1 and gives length 0.
            const int length = edit->document()->characterCount() - 1;
            if (length <= edit->limit)
                return;
            const int excess = length - edit->limit;
            // The cut ends where the insertion ended. With limit 10, pasting 5 characters at
            // position 3 into 8 gives length 13 and excess 3; end is 8 and positions 5 to 8 go,
            // leaving two pasted characters and all the old text. The bound by length is needed
            // because the reported count can include the closing separator.
            const int end = std::min(inserted->first + inserted->second, length);
            QTextCursor cursor(edit->document());
            cursor.setPosition(std::max(end - excess, 0));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            // Without the blocker the removal would emit textChanged and enter this handler again.
            const QSignalBlocker block(edit);
            cursor.removeSelectedText();
            if (edit->onMaxText)
                edit->onMaxText();
        });
        return edit;
    }
    auto* edit = new QLineEdit(def.text, parent);
    edit->setReadOnly(def.notes & NoteReadOnly);
    if (def.notes & NotePassword)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* makeList(const ControlDef& def, QWidget* parent)
{
    auto* box = new detail::ListBox(parent);
    // Set ahead of the addString calls, so the property is already in place when the template's
    // items go in.
    box->setProperty("zeqtui_sorted", (def.notes & NoteSorted) != 0);
    box->setSelectionMode((def.notes & NoteExtendedSelection) ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
    for (const QString& item : def.items)
        addString(box, item);
    return box;
}

QWidget* makeCombo(const ControlDef& def, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(def.kind == Kind::DropDownCombo);
    // Otherwise Enter in an editable combo box would add the typed text to its items.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setProperty("zeqtui_sorted", (def.notes & NoteSorted) != 0);
    for (const QString& item : def.items)
        addString(box, item);
    // A new drop-down starts with no choice, whatever its items.
    box->setCurrentIndex(-1);
    // This has to follow the index reset, which clears the edit field. A list without an edit
    // field ignores the definition's text.
    if (box->isEditable())
        box->setEditText(def.text);
    return box;
}

// One widget class serves both kinds; the notes and the kind decide whether it looks and selects
// like a tree or like a list of rows.
QWidget* makeView(const ControlDef& def, QWidget* parent)
{
    auto* view = new detail::ItemView(parent);
    if (def.kind == Kind::TreeView) {
        view->setHeaderHidden(true);
        view->setRootIsDecorated((def.notes & NoteLinesAtRoot) != 0);
    } else {
        view->setRootIsDecorated(false);
        // The view then measures one row and assumes the rest are as high, so rows of differing
        // heights must not be put in a list view.
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
    }
    // A tree is single-selection whatever its notes say; a list view allows extended selection
    // unless the note forbids it.
    view->setSelectionMode((def.notes & NoteSingleSelection) || def.kind == Kind::TreeView
                               ? QAbstractItemView::SingleSelection
                               : QAbstractItemView::ExtendedSelection);
    return view;
}

QWidget* makeLabel(const ControlDef& def, const Catalogue& catalogue, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // "#12" asks for picture 12. An icon control whose text lacks the "#" falls through to the
    // text branch.
    if (def.kind == Kind::Icon && def.text.startsWith(QLatin1Char('#'))) {
        // "#id": the icon of that id at its first size, else the bitmap.
        const int id = def.text.mid(1).toInt();
        // findIcon returns null rather than throwing, which is what lets the bitmap be tried; if
        // that is missing too, pixmap throws. The icon's size list must not be empty, since
        // front() is taken from it.
        if (const IconDef* icon = catalogue.findIcon(id))
            label->setPixmap(catalogue.icon(id).pixmap(icon->sizes.front()));
        else
            label->setPixmap(catalogue.pixmap(id));
    } else {
        label->setText(def.text);
        // Keeps Qt from interpreting text that looks like markup as rich text.
        label->setTextFormat(Qt::PlainText);
        // A static text wraps at word boundaries, as the templates' statics
        // do: a long text grows downwards, not the window sideways.
        label->setWordWrap(true);
    }
    if (def.kind == Kind::CentredLabel)
        label->setAlignment(Qt::AlignCenter);
    if (def.notes & NoteSunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* makeFileChooser(QWidget* parent)
{
    auto* chooser = new QFileDialog(parent);
    // A native dialog could neither be embedded in a window nor offer the child widgets that are
    // looked up by name here and in fileChooserParts.
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    // The chooser's own overwrite question would run outside runModal: the
    // program asks through its message box when it wants to.
    chooser->setOption(QFileDialog::DontConfirmOverwrite, true);
    // A QFileDialog is a top-level window by default; these flags make it an ordinary child that
    // can sit inside a template's window.
    chooser->setWindowFlags(Qt::Widget);
    chooser->setSizeGripEnabled(false);
    // A template gives the chooser a dialog's width, narrower than the
    // chooser's own: its detail columns fit that width rather than push the
    // date out of sight behind a scroll bar. The size and the date are as
    // wide as what they show, the type as wide as a short type (its long
    // descriptions would squeeze the names; the widths an earlier chooser
    // of the user left in the settings do not count) and the name takes
    // the rest.
    if (auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // With this left on, the date column, being last, would take spare width that is meant for
        // the name.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(2, QHeaderView::Interactive);
        // The width is measured from a sample in the chooser's font, so it follows the font size.
        // Interactive mode keeps it fixed until the user drags it.
        header->resizeSection(2, chooser->fontMetrics().horizontalAdvance(QStringLiteral("mp3Folder")));
        header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    }
    return chooser;
}

QWidget* makeWidget(const ControlDef& def, const Catalogue& catalogue, QWidget* parent)
{
    switch (def.kind) {
    case Kind::Edit: return makeEdit(def, parent);
    case Kind::Label:
    case Kind::CentredLabel:
    case Kind::Icon: return makeLabel(def, catalogue, parent);
    case Kind::PushButton:
    case Kind::DefaultPushButton:
    case Kind::OwnerDrawnButton: {
        auto* button = new QPushButton(def.text, parent);
        // An auto-default button takes over as default when it gets the focus; switching that off
        // keeps Enter with the button the template marked.
        button->setAutoDefault(false);
        button->setDefault(def.kind == Kind::DefaultPushButton);
        return button;
    }
    case Kind::CheckBox: return new QCheckBox(def.text, parent);
    case Kind::RadioButton: return new QRadioButton(def.text, parent);
    case Kind::ManualRadioButton: {
        auto* radio = new detail::ManualRadioButton(def.text, parent);
        // Qt would otherwise uncheck the sibling radio buttons when this one is checked; here that
        // is left to the program.
        radio->setAutoExclusive(false);
        return radio;
    }
    case Kind::GroupBox: return new QGroupBox(def.text, parent);
    case Kind::DropDownList:
    case Kind::DropDownCombo: return makeCombo(def, parent);
    case Kind::ListBox: return makeList(def, parent);
    case Kind::TreeView:
    case Kind::ListView: return makeView(def, parent);
    case Kind::TabControl: {
        auto* tabs = new detail::TabControl(parent);
        tabs->setDrawBase(true);
        return tabs;
    }
    case Kind::FrameLine: {
        auto* line = new QFrame(parent);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        return line;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case Kind::FileChooser: return makeFileChooser(parent);
    }
    // Reached just for a value outside the listed kinds. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return new QWidget(parent);
}

ControlDef partDef(int id, Kind kind, const char* word, unsigned notes = 0)
{
    ControlDef def;
    def.id = id;
    def.kind = kind;
    def.kindWord = QString::fromLatin1(word);
    def.notes = notes;
    return def;
}

// The parts by id, with the object names Qt gives the widgets.
struct PartName {
    // Stored by value in a static table, so fileChooserParts can hand out its address.
    ControlDef def;
    const char* objectName;
};

const std::vector<PartName>& partNames()
{
    // Built once and never changed afterwards, which keeps pointers to its definitions valid. The
    // object names are internal to Qt's dialog; a name that finds no widget makes fileChooserParts
    // leave that part out.
    static const std::vector<PartName> names{
        {partDef(1090, Kind::Label, "label"), "fileNameLabel"},
        {partDef(1152, Kind::Edit, "edit"), "fileNameEdit"},
        {partDef(1120, Kind::ListView, "list view"), "listView"},
        {partDef(1088, Kind::DropDownList, "drop-down list"), "lookInCombo"},
        {partDef(1121, Kind::ListView, "list view"), "sidebar"},
        {partDef(1089, Kind::Label, "label"), "fileTypeLabel"},
        {partDef(1136, Kind::DropDownList, "drop-down list"), "fileTypeCombo"},
    };
    return names;
}

}  // namespace

const std::vector<int>& fileChooserPartIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const PartName& part : partNames())
            out.push_back(part.def.id);
        // The three buttons are found by role or made here, so they are not in the name table.
        // These ids must stay equal to those of ok, cancel and help in fileChooserParts. The list
        // is fixed and does not tell whether a given chooser has the part.
        out.insert(out.end(), {1, 2, 1038});
        return out;
    }();
    return ids;
}

// Pairs definitions with the live widgets of one chooser. Each call adds another Help button to
// the box, so a chooser should pass through here once.
std::vector<ChooserPart> fileChooserParts(QFileDialog* chooser)
{
    // Static because the returned parts keep pointers to these definitions.
    static const ControlDef ok = partDef(1, Kind::DefaultPushButton, "default push button");
    static const ControlDef cancel = partDef(2, Kind::PushButton, "push button");
    static const ControlDef help = partDef(1038, Kind::PushButton, "push button", NoteHelp);
    std::vector<ChooserPart> parts;
    for (const PartName& part : partNames())
        if (auto* w = chooser->findChild<QWidget*>(QLatin1String(part.objectName)))
            parts.push_back({&part.def, w, {}});
    auto* box = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (box == nullptr)
        return parts;
    // Returns a function that searches the box anew at each call and yields the first button of
    // the role, or null. The chooser may replace its standard buttons, which would leave a stored
    // pointer stale. The box is captured by pointer and must outlive the function.
    auto withRole = [box](QDialogButtonBox::ButtonRole role) {
        return [box, role]() -> QWidget* {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == role)
                    return button;
            return nullptr;
        };
    };
    // The function is called once for the button present now, and also stored so the current one
    // can be fetched later.
    parts.push_back({&ok, withRole(QDialogButtonBox::AcceptRole)(), withRole(QDialogButtonBox::AcceptRole)});
    parts.push_back({&cancel, withRole(QDialogButtonBox::RejectRole)(), withRole(QDialogButtonBox::RejectRole)});
    // A button of our own: the chooser keeps it when it remakes its own.
    // (its text as Qt gives a standard Help button, in Qt's language)
    const QDialogButtonBox standard(QDialogButtonBox::Help);
    // Just the caption is taken from the temporary box; the new button belongs to the chooser's
    // own box. Its part needs no search function, as the widget stays the same.
    auto* helpButton = new QPushButton(standard.button(QDialogButtonBox::Help)->text(), box);
    helpButton->setAutoDefault(false);
    box->addButton(helpButton, QDialogButtonBox::HelpRole);
    parts.push_back({&help, helpButton, {}});
    return parts;
}

// Words must match exactly, case included: "edit" is found, "Edit" is not. Synonyms such as
// "static" and "label" give the same kind.
std::optional<Kind> kindOfWord(const QString& word)
{
    for (const KindWord& k : kKindWords)
        if (word == QLatin1String(k.word))
            return k.kind;
    return std::nullopt;
}

// An unknown word yields 0, which sets no bit when combined with other notes, so a caller that
// must reject such words has to test for it.
unsigned noteOfWord(const QString& word)
{
    for (const NoteWord& n : kNoteWords)
        if (word == QLatin1String(n.word))
            return n.note;
    return 0;
}

// Names the public Qt class a control stands for, not the derived class that makeWidget may
// create: a multi-line edit is a detail::MultiLineEdit but reports QPlainTextEdit. The notes
// matter for edits alone. A change of widget in makeWidget needs a matching change here.
const char* className(Kind kind, unsigned notes)
{
    switch (kind) {
    case Kind::Edit: return (notes & NoteMultiLine) ? "QPlainTextEdit" : "QLineEdit";
    case Kind::Label:
    case Kind::CentredLabel:
    case Kind::Icon: return "QLabel";
    case Kind::PushButton:
    case Kind::DefaultPushButton:
    case Kind::OwnerDrawnButton: return "QPushButton";
    case Kind::CheckBox: return "QCheckBox";
    case Kind::RadioButton:
    case Kind::ManualRadioButton: return "QRadioButton";
    case Kind::GroupBox: return "QGroupBox";
    case Kind::DropDownList:
    case Kind::DropDownCombo: return "QComboBox";
    case Kind::ListBox: return "QListWidget";
    case Kind::TreeView:
    case Kind::ListView: return "QTreeView";
    case Kind::TabControl: return "QTabBar";
    case Kind::FrameLine: return "QFrame";
    case Kind::ProgressBar: return "QProgressBar";
    case Kind::FileChooser: return "QFileDialog";
    }
    return "QWidget";
}

QWidget* makeControl(const ControlDef& def, const Catalogue& catalogue, QWidget* parent)
{
    QWidget* w = makeWidget(def, catalogue, parent);
    if (def.notes & NoteDisabled)
        w->setEnabled(false);
    // Hiding a child explicitly makes it stay hidden when its parent is shown; it appears once it
    // is shown itself.
    if (def.notes & NoteHidden)
        w->setHidden(true);
    return w;
}

}  // namespace zeqtui

// The kinds table of the dialog layer (private): the words templates use for
// kinds and notes, and the widget each kind becomes.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "zeqtui_resources.h"

class QFileDialog;
class QWidget;

namespace zeqtui {

class Catalogue;

// The kind a template word names ("edit", "drop-down list", "radio button
// (not automatic)", and the synonyms "static", "button", "auto check box",
// ...), or nothing.
std::optional<Kind> kindOfWord(const QString& word);
// The note a word names ("hidden", "multi-line", ...), or 0.
unsigned noteOfWord(const QString& word);
// The class name of the widget a control of that kind and notes becomes.
const char* className(Kind kind, unsigned notes);

// Makes the widget of one control: its class by kind and notes, its text,
// initial items (through the sorted insert when "sorted"), and its states
// (hidden, disabled, read-only, ...). `catalogue` gives the picture of an
// icon. Throws Error when an icon's bitmap is missing.
QWidget* makeControl(const ControlDef& def, const Catalogue& catalogue, QWidget* parent);

// The standard parts of a file chooser, by the ids the platform's file
// dialogs give them: 1090 the file name's label, 1152 the file name, 1120
// the files, 1088 the current folder, 1121 the folders, 1089 the file
// types' label, 1136 the file types, 1 OK, 2 Cancel and 1038 Help (a
// button added here, noted "help").
// The chooser makes its OK and Cancel buttons anew when its mode changes:
// they are found again on each lookup.
struct ChooserPart {
    const ControlDef* def;  // static: the part's id, kind and notes
    QWidget* widget;
    std::function<QWidget*()> find;  // set for parts that the chooser remakes
};
std::vector<ChooserPart> fileChooserParts(QFileDialog* chooser);
// The ids above, which a template with a file chooser keeps for them.
const std::vector<int>& fileChooserPartIds();

}  // namespace zeqtui

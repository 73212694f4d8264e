// The kinds table of the dialog layer (private): the words templates use for
// kinds and notes, and the widget each kind becomes.
#pragma once

#include <optional>

#include <QString>

#include "zeqtui_resources.h"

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

}  // namespace zeqtui

// The catalogue: lookups by numeric id in a chain of resource sets (a
// program's own set first, then the sets of its resource libraries), as the
// windows, menus, strings and pictures of the GUI are found.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "zeqtui_resources.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace zeqtui {

class Window;

// One key of an accelerator table.
struct Shortcut {
    int command = 0;
    QKeySequence keys;
};

class Catalogue {
public:
    // A chain of one set. Throws Error 1001 when the prefix is not loaded,
    // or the set's parse error.
    explicit Catalogue(const QString& prefix);
    // A chain searched first to last (a program's own set first).
    explicit Catalogue(const QStringList& prefixes);

    // Adds a set at the end of the chain (the same errors as above).
    void append(const QString& prefix);
    QStringList prefixes() const;

    // The first template of that id in the chain; throws Error 1201 ("the
    // window cannot be made") when none has it.
    const Template& dialogTemplate(int id) const;
    const Template* findTemplate(int id) const;
    // The set of the first template of that id (throws Error 1201).
    std::shared_ptr<const ResourceSet> setOf(int templateId) const;

    // String `id`; throws Error 1204 when no set has it.
    QString string(int id) const;
    std::optional<QString> findString(int id) const;

    // Menu `id` as a QMenu whose entries are its pop-ups and commands: each
    // command is an action with data() = its id, the status tip and tooltip
    // from the string of that id (split at "\n"; no string, no tips; the
    // property "zeqtui_tooltip" holds the tooltip as the string has it, since
    // QAction answers its text when it has none), and
    // the shortcut text after "\t" in its text. Throws Error 1202.
    std::unique_ptr<QMenu> menu(int id, QWidget* parent = nullptr) const;
    // Adds menu `id`'s pop-ups to a menu bar (a main menu). Throws 1202.
    void fillMenuBar(int id, QMenuBar* bar) const;
    // The keys of accelerator table `id`, in table order. Throws 1203.
    std::vector<Shortcut> shortcuts(int id) const;

    // Builds template `id` as a Dialog (pop-up) or a Page (child window).
    // Throws Error as the constructors do.
    std::unique_ptr<Window> build(int id, QWidget* parent = nullptr) const;

    // The bitmap row of `id`; throws Error 1205.
    const BitmapDef& bitmap(int id) const;
    // The picture of bitmap `id` for a device pixel ratio (2 or more: the
    // @2x drawing); opaque, as drawn. Throws Error 1205, 1211.
    QPixmap pixmap(int id, qreal dpr = 1.0) const;
    // The images of a strip, left to right, opaque.
    QList<QPixmap> strip(int id, qreal dpr = 1.0) const;
    // An image list: the images of the bitmaps in order (strips split), with
    // each bitmap's mask colour made transparent (silver for "none").
    QList<QPixmap> imageList(const std::vector<int>& ids, qreal dpr = 1.0) const;

    // Icon `id` (its own name space) with a picture at each of its sizes,
    // silver transparent; null when no set has it.
    const IconDef* findIcon(int id) const;
    // The icon; throws Error 1212 when no set has it, 1211.
    QIcon icon(int id) const;

private:
    const ResourceSet* setWithBitmap(int id) const;
    const ResourceSet* setWithIcon(int id) const;  // null when no set has it
    std::vector<std::shared_ptr<const ResourceSet>> sets_;
};

}  // namespace zeqtui

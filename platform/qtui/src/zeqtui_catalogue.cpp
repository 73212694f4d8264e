// Lookups in a chain of resource sets: templates, strings, menus,
// accelerator tables and bitmaps by id, the first set that has the id
// answering.
#include "zeqtui_catalogue.h"

#include <QAction>
#include <QBitmap>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include "zeqtui_error.h"
#include "zeqtui_window.h"

namespace zeqtui {

// Holds a chain of resource sets and answers requests by id, walking the chain from the front, so
// a set added earlier hides the same id in a later one. Lookups whose name starts with "find"
// return null or an empty optional for an unknown id; the throwing ones raise an Error with the id
// and the prefixes searched. Menus, icons and pictures are built afresh from the definitions
// found, with image files read from under the prefix of the set that defines them. Returned
// pointers and references lead into sets that the chain keeps alive.
Catalogue::Catalogue(const QString& prefix)
{
    append(prefix);
}

Catalogue::Catalogue(const QStringList& prefixes)
{
    for (const QString& prefix : prefixes)
        append(prefix);
}

// The new set goes last, so it supplies just the ids that the sets before it lack.
void Catalogue::append(const QString& prefix)
{
    sets_.push_back(ResourceSet::load(prefix));
}

QStringList Catalogue::prefixes() const
{
    QStringList out;
    for (const auto& set : sets_)
        out << set->prefix;
    return out;
}

const Template* Catalogue::findTemplate(int id) const
{
    for (const auto& set : sets_) {
        const auto it = set->dialogs.find(id);
        if (it != set->dialogs.end())
            return &it->second;
    }
    return nullptr;
}

// Returning the shared pointer lets a caller keep the set alive beyond the catalogue itself.
std::shared_ptr<const ResourceSet> Catalogue::setOf(int templateId) const
{
    for (const auto& set : sets_)
        if (set->dialogs.count(templateId) != 0)
            return set;
    throw Error(msg::kTemplateMissing, {QString::number(templateId), prefixes().join(QStringLiteral(", "))});
}

// The at() cannot miss, since setOf has either found the id in that set or thrown. The reference
// outlives the temporary pointer because sets_ still owns the set.
const Template& Catalogue::dialogTemplate(int id) const
{
    return setOf(id)->dialogs.at(id);
}

std::optional<QString> Catalogue::findString(int id) const
{
    for (const auto& set : sets_) {
        const auto it = set->strings.find(id);
        if (it != set->strings.end())
            return it->second;
    }
    return std::nullopt;
}

QString Catalogue::string(int id) const
{
    if (auto text = findString(id))
        return *text;
    throw Error(msg::kStringMissing, {QString::number(id), prefixes().join(QStringLiteral(", "))});
}

namespace {

// Recurses into popups. Prompts are looked up through the whole chain, so a string may come from
// another set than the menu did.
void addEntries(const Catalogue& catalogue, QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.isPopup()) {
            QMenu* sub = menu->addMenu(item.text);
            addEntries(catalogue, sub, item.items);
        } else {
            QAction* action = menu->addAction(item.text);
            action->setData(item.id);
            if (const auto prompt = catalogue.findString(item.id)) {
                // The prompt splits at its first newline: "Open a file\nOpen" gives the status tip
                // "Open a file" and the tip "Open". Without a newline the whole text is the status
                // tip.
                const qsizetype newline = prompt->indexOf(QLatin1Char('\n'));
                const QString tip = newline < 0 ? QString() : prompt->mid(newline + 1);
                action->setStatusTip(newline < 0 ? *prompt : prompt->left(newline));
                action->setToolTip(tip);
                // QAction::toolTip() falls back to the action's text when the tip is empty, so the
                // property records the exact tip, empty included.
                action->setProperty("zeqtui_tooltip", tip);
            } else {
                action->setProperty("zeqtui_tooltip", QString());
            }
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> Catalogue::menu(int id, QWidget* parent) const
{
    for (const auto& set : sets_) {
        const auto it = set->menus.find(id);
        if (it == set->menus.end())
            continue;
        auto menu = std::make_unique<QMenu>(parent);
        addEntries(*this, menu.get(), it->second);
        return menu;
    }
    throw Error(msg::kMenuMissing, {QString::number(id), prefixes().join(QStringLiteral(", "))});
}

void Catalogue::fillMenuBar(int id, QMenuBar* bar) const
{
    // This menu is a temporary that deletes its children on return, so whatever the bar is to keep
    // must be reparented first.
    std::unique_ptr<QMenu> top = menu(id);
    for (QAction* action : top->actions()) {
        if (QMenu* sub = action->menu()) {
            // The flags are passed on because setParent without them would turn the popup into a
            // plain embedded child.
            sub->setParent(bar, sub->windowFlags());
            bar->addMenu(sub);
        } else if (action->isSeparator()) {
            bar->addSeparator();
        } else {
            action->setParent(bar);
            bar->addAction(action);
        }
    }
}

// Tables are not merged: the first set with this id supplies the whole table.
std::vector<Shortcut> Catalogue::shortcuts(int id) const
{
    for (const auto& set : sets_) {
        const auto it = set->accelerators.find(id);
        if (it == set->accelerators.end())
            continue;
        std::vector<Shortcut> out;
        for (const Accelerator& a : it->second)
            out.push_back({a.command, a.keys});
        return out;
    }
    throw Error(msg::kAcceleratorsMissing, {QString::number(id), prefixes().join(QStringLiteral(", "))});
}

std::unique_ptr<Window> Catalogue::build(int id, QWidget* parent) const
{
    if (dialogTemplate(id).popup)
        return std::make_unique<Dialog>(*this, id, parent);
    return std::make_unique<Page>(*this, id, parent);
}

const ResourceSet* Catalogue::setWithBitmap(int id) const
{
    for (const auto& set : sets_)
        if (set->bitmaps.count(id) != 0)
            return set.get();
    throw Error(msg::kBitmapMissing, {QString::number(id), prefixes().join(QStringLiteral(", "))});
}

const BitmapDef& Catalogue::bitmap(int id) const
{
    return setWithBitmap(id)->bitmaps.at(id);
}

QPixmap Catalogue::pixmap(int id, qreal dpr) const
{
    const ResourceSet* set = setWithBitmap(id);
    // Ratios below 2 take the plain bitmap at ratio 1, so 1.5 loads the .bmp and 2.0 or 3.0 the
    // @2x.png at ratio 2.
    const bool large = dpr >= 2.0;
    const QString file = set->prefix + QStringLiteral("/bitmaps/%1%2").arg(id).arg(large ? "@2x.png" : ".bmp");
    QPixmap picture;
    if (!picture.load(file))
        throw Error(msg::kBitmapFile, {file});
    picture.setDevicePixelRatio(large ? 2.0 : 1.0);
    return picture;
}

QList<QPixmap> Catalogue::strip(int id, qreal dpr) const
{
    const BitmapDef& def = bitmap(id);
    const QPixmap whole = pixmap(id, dpr);
    // The threshold must match the one in pixmap, or the cuts miss the images. With 16x15 images
    // at dpr 2, one is 32x30 and the third image starts at x = 64.
    const int scale = dpr >= 2.0 ? 2 : 1;
    const QSize one = def.imageSize() * scale;
    QList<QPixmap> images;
    for (int i = 0; i < def.images; ++i) {
        QPixmap image = whole.copy(QRect(QPoint(i * one.width(), 0), one));
        image.setDevicePixelRatio(scale);
        images << image;
    }
    return images;
}

// The images of all ids form one flat list: after a strip of three, the next strip's first image
// has index 3. Pixels of a bitmap's mask colour become transparent.
QList<QPixmap> Catalogue::imageList(const std::vector<int>& ids, qreal dpr) const
{
    QList<QPixmap> images;
    for (int id : ids) {
        const QColor mask = bitmap(id).maskColour();
        for (QPixmap image : strip(id, dpr)) {
            image.setMask(image.createMaskFromColor(mask, Qt::MaskInColor));
            images << image;
        }
    }
    return images;
}

const ResourceSet* Catalogue::setWithIcon(int id) const
{
    for (const auto& set : sets_)
        if (set->icons.count(id) != 0)
            return set.get();
    return nullptr;
}

const IconDef* Catalogue::findIcon(int id) const
{
    const ResourceSet* set = setWithIcon(id);
    return set != nullptr ? &set->icons.at(id) : nullptr;
}

QIcon Catalogue::icon(int id) const
{
    const ResourceSet* set = setWithIcon(id);
    if (set == nullptr)
        throw Error(msg::kIconMissing, {QString::number(id), prefixes().join(QStringLiteral(", "))});
    QIcon icon;
    // One file is needed per listed size; a single unreadable one throws and no partial icon is
    // returned.
    for (const QSize& size : set->icons.at(id).sizes) {
        const QString file =
            set->prefix + QStringLiteral("/icons/%1-%2x%3.bmp").arg(id).arg(size.width()).arg(size.height());
        QPixmap picture;
        if (!picture.load(file))
            throw Error(msg::kBitmapFile, {file});
        picture.setMask(picture.createMaskFromColor(colourNamed(QStringLiteral("silver")), Qt::MaskInColor));
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace zeqtui

// Parsing of a resource set's files into templates, menus, accelerators,
// strings, bitmap and icon rows, with every check a window build relies on.
// Errors name the file and the place inside it.
#include "zeqtui_resources.h"

#include <mutex>
#include <set>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "zeqtui_error.h"
#include "zeqtui_kinds.h"
#include "zeqtui_pictures.h"

namespace zeqtui {
namespace {

// Reads the files of one prefix into a ResourceSet and throws Error at the first broken rule, so a
// set that is returned has passed the checks here. ResourceSet::load is the cached way in; parse
// does the reading and needs at least one of the six files to be present. JSON files pass through
// parseJson, checkKeys and the field readers, TSV files through tsvRows and the field checkers. In
// a template the controls come first; LayoutParser then walks the layout tree, refers to them by
// index and counts how often each is placed. The palette and colour names at the end serve the
// drawing code as well.
struct Source {
    QString name;  // "dialogs.json"
    QByteArray bytes;
    // Tells a missing file from an empty one: an empty strings.tsv is valid and holds no strings,
    // while an empty JSON file is a syntax error. A file that cannot be opened counts as missing.
    bool present = false;
};

Source readFile(const QString& prefix, const char* name)
{
    Source s;
    s.name = QString::fromLatin1(name);
    QFile file(prefix + QLatin1Char('/') + s.name);
    if (file.open(QIODevice::ReadOnly)) {
        s.bytes = file.readAll();
        s.present = true;
    }
    return s;
}

[[noreturn]] void shapeError(const QString& place, const QString& what)
{
    throw Error(msg::kFileShape, {place, what});
}

QJsonDocument parseJson(const Source& s, const QString& prefix)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(s.bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        int line = 1;
        int column = 1;
        for (int i = 0; i < err.offset && i < s.bytes.size(); ++i) {
            if (s.bytes[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw Error(msg::kJsonSyntax,
                    {QStringLiteral("%1/%2:%3:%4").arg(prefix, s.name).arg(line).arg(column), err.errorString()});
    }
    if (!doc.isObject())
        shapeError(prefix + QLatin1Char('/') + s.name, QStringLiteral("the file must hold one JSON object"));
    return doc;
}

// The fallback applies just to an absent optional field; a field that is present with the wrong
// type, null included, is an error.
int intField(const QJsonObject& o, const char* key, const QString& place, bool required, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (required)
            shapeError(place, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return fallback;
    }
    // toInt() gives 0 for a number that is not a whole int, so the comparison exposes it: 1.5
    // becomes 0 and is refused, while 3.0 passes as 3.
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt()))
        shapeError(place, QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    return v.toInt();
}

// An absent field and an empty text both come back empty, so a caller that needs the text has to
// test for that itself.
QString textField(const QJsonObject& o, const char* key, const QString& place)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isString())
        shapeError(place, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

// Refuses a misspelt field, which would otherwise look like an optional one that was left out.
void checkKeys(const QJsonObject& o, std::initializer_list<const char*> allowed, const QString& place)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : allowed)
            known = known || it.key() == QLatin1String(k);
        if (!known)
            shapeError(place, QStringLiteral("\"%1\" is not a field here").arg(it.key()));
    }
}

// ---- dialogs.json --------------------------------------------------------

struct LayoutParser {
    // A reference to the template being built. Its controls must be complete before parsing
    // starts, because the nodes store indexes into them and `placed` has one entry for each.
    Template& t;
    QString place;  // "file: template N"
    std::vector<int> placed;  // per control: times placed

    [[noreturn]] void bad(const QString& what) const
    {
        throw Error(msg::kBadLayoutNode, {QString::number(t.id), what});
    }

    // Finds the index of a control named in the layout: a number is an id, a text is the key of a
    // control of id -1. What cannot be found is an error, so callers get a valid index.
    int resolve(const QJsonValue& ref) const
    {
        int index = -1;
        if (ref.isDouble()) {
            const int id = ref.toInt();
            // Several controls may have id -1 and indexOf would return the first of them, so the
            // number -1 is turned away here; those controls are named by key.
            index = id == -1 ? -1 : t.indexOf(id);
        } else if (ref.isString()) {
            for (std::size_t i = 0; i < t.controls.size(); ++i)
                if (t.controls[i].id == -1 && t.controls[i].key == ref.toString())
                    index = static_cast<int>(i);
        } else {
            bad(QStringLiteral("a control is named by its id or its key"));
        }
        if (index < 0) {
            const QString name =
                ref.isDouble() ? QString::number(ref.toInt()) : QLatin1Char('"') + ref.toString() + QLatin1Char('"');
            throw Error(msg::kLayoutUnknownControl, {QString::number(t.id), name});
        }
        return index;
    }

    // Catches a second placement at once; a control that was not placed at all is caught at the
    // end of parseTemplate.
    void place_(int index)
    {
        if (++placed[index] > 1)
            throw Error(msg::kControlPlacedTwice, {QString::number(t.id), describe(index)});
    }

    QString describe(int index) const
    {
        const ControlDef& c = t.controls[index];
        return c.id == -1 ? QStringLiteral("\"%1\"").arg(c.key) : QString::number(c.id);
    }

    std::vector<LayoutNode> list(const QJsonValue& v)
    {
        if (!v.isArray())
            bad(QStringLiteral("a box holds a list"));
        std::vector<LayoutNode> out;
        for (const QJsonValue& item : v.toArray())
            out.push_back(node(item));
        return out;
    }

    // A width of 0 lets rows have any length, as in a grid; a form passes 2, for a label and its
    // field.
    std::vector<std::vector<LayoutNode>> table(const QJsonValue& v, int width)
    {
        if (!v.isArray())
            bad(QStringLiteral("a grid or form holds a list of rows"));
        std::vector<std::vector<LayoutNode>> rows;
        for (const QJsonValue& row : v.toArray()) {
            if (!row.isArray())
                bad(QStringLiteral("a row of a grid or form is a list"));
            if (width > 0 && row.toArray().size() != width)
                bad(QStringLiteral("a row of a form holds a label and a field"));
            std::vector<LayoutNode> cells;
            // A null cell becomes a default node, which keeps the cells after it in their columns.
            for (const QJsonValue& cell : row.toArray())
                cells.push_back(cell.isNull() ? LayoutNode{} : node(cell));
            rows.push_back(std::move(cells));
        }
        return rows;
    }

    // Parses one layout item and, through list() and table(), whatever is nested in it. A number
    // or a text is a control, except the word "stretch": standing alone it is a stretch of amount
    // 1, even if some control has that key.
    LayoutNode node(const QJsonValue& v)
    {
        LayoutNode n;
        if (v.isDouble() || (v.isString() && v.toString() != QLatin1String("stretch"))) {
            n.type = LayoutNode::Type::Control;
            n.control = resolve(v);
            place_(n.control);
            return n;
        }
        if (v.isString()) {
            n.type = LayoutNode::Type::Stretch;
            n.amount = 1;
            return n;
        }
        if (!v.isObject())
            bad(QStringLiteral("a layout item is a control, \"stretch\" or an object"));
        const QJsonObject o = v.toObject();
        // Tested ahead of the other objects because a group has two fields, its own control and
        // the inner layout.
        if (o.contains(QLatin1String("group"))) {
            n.type = LayoutNode::Type::Group;
            n.control = resolve(o.value(QLatin1String("group")));
            if (t.controls[n.control].kind != Kind::GroupBox)
                throw Error(msg::kGroupNotGroupBox, {QString::number(t.id), describe(n.control)});
            place_(n.control);
            // What remains without "group" is the inner layout. A group field beside a "vbox"
            // leaves an object with just the "vbox", which is parsed as a node; beside a "layout"
            // field, that field's value is parsed. A button row with an "align" has two fields, so
            // inside a group it must be wrapped in "layout".
            QJsonObject inner = o;
            inner.remove(QLatin1String("group"));
            if (inner.size() != 1)
                bad(QStringLiteral("a group holds exactly one inner layout"));
            n.children.push_back(inner.contains(QLatin1String("layout")) ? node(inner.value(QLatin1String("layout")))
                                                                         : node(inner));
            return n;
        }
        if (o.size() == 1 || (o.size() == 2 && o.contains(QLatin1String("align")))) {
            const QString key = o.contains(QLatin1String("align")) && o.begin().key() == QLatin1String("align")
                ? (o.begin() + 1).key()
                : o.begin().key();
            const QJsonValue body = o.value(key);
            if (key == QLatin1String("vbox") || key == QLatin1String("hbox")) {
                n.type = key == QLatin1String("vbox") ? LayoutNode::Type::VBox : LayoutNode::Type::HBox;
                n.children = list(body);
                return n;
            }
            if (key == QLatin1String("buttons")) {
                n.type = LayoutNode::Type::Buttons;
                n.children = list(body);
                // Without the field, a button row is aligned right.
                const QString align = o.value(QLatin1String("align")).toString(QStringLiteral("right"));
                if (align != QLatin1String("right") && align != QLatin1String("centre"))
                    bad(QStringLiteral("a button row is aligned \"right\" or \"centre\""));
                n.centre = align == QLatin1String("centre");
                return n;
            }
            if (key == QLatin1String("grid") || key == QLatin1String("form")) {
                n.type = key == QLatin1String("grid") ? LayoutNode::Type::Grid : LayoutNode::Type::Form;
                n.rows = table(body, n.type == LayoutNode::Type::Form ? 2 : 0);
                return n;
            }
            if (key == QLatin1String("stretch") || key == QLatin1String("space")) {
                if (!body.isDouble() || body.toInt() < 0)
                    bad(QStringLiteral("\"%1\" takes a number").arg(key));
                n.type = key == QLatin1String("stretch") ? LayoutNode::Type::Stretch : LayoutNode::Type::Space;
                n.amount = body.toInt();
                return n;
            }
        }
        // bad() does not return, so no node has to be returned here.
        bad(QStringLiteral("unknown layout object with the fields %1").arg(o.keys().join(QStringLiteral(", "))));
    }
};

// Reads one control and checks it on its own; whether its id or key is unique is checked by
// parseTemplate, which sees them all.
ControlDef parseControl(const QJsonValue& v, const QString& place)
{
    if (!v.isObject())
        shapeError(place, QStringLiteral("a control is an object"));
    const QJsonObject o = v.toObject();
    checkKeys(o, {"id", "kind", "text", "notes", "items", "key"}, place);
    ControlDef c;
    c.id = intField(o, "id", place, true);
    c.kindWord = textField(o, "kind", place);
    const auto kind = kindOfWord(c.kindWord);
    if (!kind)
        throw Error(msg::kUnknownKind, {place, c.kindWord});
    c.kind = *kind;
    c.text = textField(o, "text", place);
    const QString notes = textField(o, "notes", place);
    // Each word adds its bits: "hidden; multi-line" splits into "hidden" and " multi-line", the
    // second is trimmed, and both notes end up in c.notes.
    for (const QString& word : notes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const unsigned note = noteOfWord(word.trimmed());
        if (note == 0)
            throw Error(msg::kUnknownNote, {place, word.trimmed()});
        c.notes |= note;
    }
    const QJsonValue items = o.value(QLatin1String("items"));
    if (!items.isUndefined()) {
        if (!items.isArray())
            shapeError(place, QStringLiteral("\"items\" is a list of texts"));
        for (const QJsonValue& item : items.toArray())
            c.items << item.toString();
    }
    c.key = textField(o, "key", place);
    // The two checks together give a control exactly one name for the layout: its id, or, when
    // that is -1, its key.
    if (c.id == -1 && c.key.isEmpty())
        shapeError(place, QStringLiteral("a control of id -1 needs a \"key\" for the layout"));
    if (c.id != -1 && !c.key.isEmpty())
        shapeError(place, QStringLiteral("only a control of id -1 has a \"key\""));
    return c;
}

// The order matters: the id is read first so that later errors can name the template, and the
// controls come before the layout that refers to them.
Template parseTemplate(const QJsonValue& v, const QString& file)
{
    const QString outer = file + QStringLiteral(": template");
    if (!v.isObject())
        shapeError(outer, QStringLiteral("a template is an object"));
    const QJsonObject o = v.toObject();
    Template t;
    t.id = intField(o, "id", outer, true);
    const QString place = file + QStringLiteral(": template %1").arg(t.id);
    checkKeys(o, {"id", "caption", "size", "font", "style", "compact", "help", "controls", "layout"}, place);
    t.caption = textField(o, "caption", place);
    // A missing or mistyped "size" reads as an empty list and fails the test below, so the field
    // is in effect required.
    const QJsonArray size = o.value(QLatin1String("size")).toArray();
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0)
        shapeError(place, QStringLiteral("\"size\" is [width, height] in dialog units"));
    t.size = QSize(size[0].toInt(), size[1].toInt());
    const QJsonArray font = o.value(QLatin1String("font")).toArray();
    if (!font.isEmpty()) {
        t.fontFace = font[0].toString();
        // A font given by its face alone gets 8 points.
        t.fontPoints = font.size() > 1 ? font[1].toInt(8) : 8;
    }
    // This field is required too: when absent it reads as an empty text, which is neither of the
    // two words.
    const QString style = textField(o, "style", place);
    if (style != QLatin1String("popup") && style != QLatin1String("child"))
        shapeError(place, QStringLiteral("\"style\" is \"popup\" or \"child\""));
    t.popup = style == QLatin1String("popup");
    t.compact = o.value(QLatin1String("compact")).toBool(false);
    // Without a "help" field the context is derived from the id: template 100 gets 131072 + 100 =
    // 131172.
    t.helpContext = intField(o, "help", place, false, 0x20000 + t.id);
    const QJsonValue controls = o.value(QLatin1String("controls"));
    if (!controls.isArray())
        shapeError(place, QStringLiteral("\"controls\" is a list"));
    // Names taken so far in this template. Id -1 is left out of `ids`, as many controls may share
    // it, and their keys are kept unique instead.
    std::set<int> ids;
    std::set<QString> keys;
    int n = 0;
    for (const QJsonValue& cv : controls.toArray()) {
        ++n;
        ControlDef c = parseControl(cv, place + QStringLiteral(", control %1").arg(n));
        if (c.id != -1 && !ids.insert(c.id).second)
            throw Error(msg::kDuplicateControl, {QString::number(t.id), QString::number(c.id)});
        if (c.id == -1 && !keys.insert(c.key).second)
            shapeError(place, QStringLiteral("the key \"%1\" is given to two controls").arg(c.key));
        t.controls.push_back(std::move(c));
    }
    // A file chooser brings its standard parts with their ids (one chooser
    // a template).
    for (const ControlDef& c : t.controls) {
        if (c.kind != Kind::FileChooser)
            continue;
        // Runs after all controls are read, so a clash with an ordinary control is found whether
        // it stands before or after the chooser. A second chooser fails here too, since the first
        // has already put the same ids into the set.
        for (int id : fileChooserPartIds())
            if (!ids.insert(id).second)
                throw Error(msg::kDuplicateControl, {QString::number(t.id), QString::number(id)});
    }
    LayoutParser lp{t, place, std::vector<int>(t.controls.size(), 0)};
    const QJsonValue layout = o.value(QLatin1String("layout"));
    // Just a template without controls may go without a layout; it gets an empty vertical box.
    if (layout.isUndefined()) {
        if (!t.controls.empty())
            shapeError(place, QStringLiteral("\"layout\" is missing"));
        t.layout.type = LayoutNode::Type::VBox;
    } else {
        t.layout = lp.node(layout);
    }
    // Together with place_ this ensures that each control stands in the layout exactly once.
    for (std::size_t i = 0; i < t.controls.size(); ++i)
        if (lp.placed[i] == 0)
            throw Error(msg::kControlUnplaced, {QString::number(t.id), lp.describe(static_cast<int>(i))});
    return t;
}

void parseDialogs(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/dialogs.json");
    const QJsonObject root = parseJson(s, set.prefix).object();
    checkKeys(root, {"dialogs"}, file);
    for (const QJsonValue& v : root.value(QLatin1String("dialogs")).toArray()) {
        Template t = parseTemplate(v, file);
        // Taken before t is moved into the map, because both the key and the error message still
        // need it.
        const int id = t.id;
        // emplace keeps the entry that is already there and reports false, so a repeated id is an
        // error and does not replace the first one. The other parsers here rely on the same
        // behaviour.
        if (!set.dialogs.emplace(id, std::move(t)).second)
            throw Error(msg::kDuplicateResource, {file, QStringLiteral("template"), QString::number(id)});
    }
}

// ---- menus.json and accelerators.json -----------------------------------

MenuItem parseMenuItem(const QJsonValue& v, const QString& place)
{
    if (!v.isObject())
        shapeError(place, QStringLiteral("a menu entry is an object"));
    const QJsonObject o = v.toObject();
    checkKeys(o, {"text", "id", "separator", "items"}, place);
    MenuItem m;
    // A separator ends the parsing here: its other fields may be present but are not read.
    if (o.value(QLatin1String("separator")).toBool(false)) {
        m.separator = true;
        return m;
    }
    m.text = textField(o, "text", place);
    if (o.contains(QLatin1String("items"))) {
        // Pop-ups nest to any depth, and the place grows with them, so an error deep down reads
        // like "menu 5 > File > Recent".
        for (const QJsonValue& item : o.value(QLatin1String("items")).toArray())
            m.items.push_back(parseMenuItem(item, place + QStringLiteral(" > ") + m.text));
        if (o.contains(QLatin1String("id")))
            shapeError(place, QStringLiteral("a pop-up has no command id"));
    } else {
        // An entry without "items" is a command and must have an id other than 0.
        m.id = intField(o, "id", place + QStringLiteral(" \"%1\"").arg(m.text), true);
        if (m.id == 0)
            shapeError(place, QStringLiteral("a command id is not 0"));
    }
    return m;
}

void parseMenus(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/menus.json");
    const QJsonObject root = parseJson(s, set.prefix).object();
    checkKeys(root, {"menus"}, file);
    for (const QJsonValue& v : root.value(QLatin1String("menus")).toArray()) {
        // An entry that is not an object turns into an empty one and then fails on the missing id.
        // The accelerator tables below work the same way.
        const QJsonObject o = v.toObject();
        const int id = intField(o, "id", file + QStringLiteral(": menu"), true);
        const QString place = file + QStringLiteral(": menu %1").arg(id);
        checkKeys(o, {"id", "items"}, place);
        std::vector<MenuItem> items;
        for (const QJsonValue& item : o.value(QLatin1String("items")).toArray())
            items.push_back(parseMenuItem(item, place));
        if (!set.menus.emplace(id, std::move(items)).second)
            throw Error(msg::kDuplicateResource, {file, QStringLiteral("menu"), QString::number(id)});
    }
}

void parseAccelerators(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/accelerators.json");
    const QJsonObject root = parseJson(s, set.prefix).object();
    checkKeys(root, {"accelerators"}, file);
    for (const QJsonValue& v : root.value(QLatin1String("accelerators")).toArray()) {
        const QJsonObject o = v.toObject();
        const int id = intField(o, "id", file + QStringLiteral(": table"), true);
        const QString place = file + QStringLiteral(": table %1").arg(id);
        checkKeys(o, {"id", "keys"}, place);
        std::vector<Accelerator> keys;
        for (const QJsonValue& k : o.value(QLatin1String("keys")).toArray()) {
            const QJsonObject ko = k.toObject();
            checkKeys(ko, {"key", "command"}, place);
            const QString text = textField(ko, "key", place);
            // The portable form is independent of the user's language and platform, so the file
            // can write "Ctrl+S" everywhere.
            Accelerator a{QKeySequence::fromString(text, QKeySequence::PortableText),
                          intField(ko, "command", place, true)};
            // A sequence such as "Ctrl+K, Ctrl+C" counts 2 and is refused, as is an empty text.
            if (a.keys.isEmpty() || a.keys.count() != 1)
                shapeError(place, QStringLiteral("\"%1\" is not one key").arg(text));
            keys.push_back(a);
        }
        if (!set.accelerators.emplace(id, std::move(keys)).second)
            throw Error(msg::kDuplicateResource, {file, QStringLiteral("accelerator table"), QString::number(id)});
    }
}

// ---- strings.tsv and bitmaps.tsv ----------------------------------------

// Lines of a TSV file that are neither empty nor comments ("#"), with their
// line numbers.
std::vector<std::pair<int, QStringList>> tsvRows(const Source& s)
{
    std::vector<std::pair<int, QStringList>> rows;
    const QStringList lines = QString::fromUtf8(s.bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts files with Windows line ends; otherwise the last field would carry the carriage
        // return.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The "#" must be the first character. A line of blanks is not skipped: it becomes a row
        // of one field, which the parsers refuse by its count.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // i + 1 counts the skipped lines too, so an error points at the real line of the file.
        // Empty fields are kept by the split, so two tabs in a row still count as a column.
        rows.emplace_back(i + 1, line.split(QLatin1Char('\t')));
    }
    return rows;
}

// "\n", "\t" and "\\" in a string's text.
QString unescape(const QString& text, const QString& place)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        // A backslash at the very end has no next character; the null character put in its place
        // matches no escape and leads to the error.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            throw Error(msg::kTsvField, {place, QStringLiteral("unknown escape \\%1").arg(next)});
        // Steps over the second character of the escape. Without it, two backslashes followed by
        // "n" would be read as a backslash and then a line break; with it, they give one backslash
        // and the letter n.
        ++i;
    }
    return out;
}

int idField(const QString& text, const QString& place)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok)
        throw Error(msg::kTsvField, {place, QStringLiteral("\"%1\" is not an id").arg(text)});
    return id;
}

void parseStrings(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/strings.tsv");
    for (const auto& [line, fields] : tsvRows(s)) {
        const QString place = file + QStringLiteral(":%1").arg(line);
        // A tab inside the text would make a third field, so it has to be written as an escape.
        if (fields.size() != 2)
            throw Error(msg::kTsvField, {place, QStringLiteral("a row is an id and a text")});
        const int id = idField(fields[0], place);
        if (!set.strings.emplace(id, unescape(fields[1], place)).second)
            throw Error(msg::kDuplicateResource, {place, QStringLiteral("string"), QString::number(id)});
    }
}

QSize sizeField(const QString& text, const QString& place)
{
    const QStringList wh = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const QSize size(wh.value(0).toInt(&okW), wh.value(1).toInt(&okH));
    // The missing half of "16" reads as an empty text and leaves okH false; "16x16x4" fails on the
    // count of parts, and "0x16" because the size is empty.
    if (wh.size() != 2 || !okW || !okH || size.isEmpty())
        throw Error(msg::kTsvField, {place, QStringLiteral("\"%1\" is not a size WIDTHxHEIGHT").arg(text)});
    return size;
}

// A list with one entry per image, or one entry for all of them.
QStringList perImage(const QString& text, int images, const QString& place, const char* what)
{
    QStringList list = text.split(QLatin1Char(','));
    for (QString& entry : list)
        entry = entry.trimmed();
    // Spreads a single entry over the images: "box" for 3 images becomes "box", "box", "box".
    // "box,circle" for 3 images stays at two entries and is refused below.
    if (list.size() == 1)
        while (list.size() < images)
            list << list.front();
    if (list.size() != images)
        throw Error(
            msg::kTsvField,
            {place, QStringLiteral("%1 %2 for %3 images").arg(list.size()).arg(QLatin1String(what)).arg(images)});
    return list;
}

// Uses the table that drawBitmap looks names up in, so a name accepted here can be drawn later.
void checkPictogram(const QString& name, const QString& place)
{
    if (!pictogramNames().contains(name))
        throw Error(msg::kUnknownPictogram, {place, name});
}

// Tests each name around the slash. An empty one is no colour, so "red/" is refused.
void checkColours(const QString& pair, const QString& place)
{
    for (const QString& name : pair.split(QLatin1Char('/')))
        if (!colourNamed(name).isValid())
            throw Error(msg::kUnknownColour, {place, name});
}

// "none" is kept as a word; drawBitmap compares with "rules" and "invalid", so it draws no mark
// for it.
QString overlayField(const QString& text, const QString& place)
{
    const QString overlay = text.trimmed();
    if (overlay != QLatin1String("none") && overlay != QLatin1String("rules") && overlay != QLatin1String("invalid"))
        throw Error(msg::kTsvField, {place, QStringLiteral("the overlay is none, rules or invalid")});
    return overlay;
}

void parseBitmaps(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/bitmaps.tsv");
    for (const auto& [line, fields] : tsvRows(s)) {
        const QString place = file + QStringLiteral(":%1").arg(line);
        if (fields.size() != 7)
            throw Error(
                msg::kTsvField,
                {place, QStringLiteral("a row is id, size, images, pictograms, colours, overlay and mask colour")});
        BitmapDef b;
        b.id = idField(fields[0], place);
        b.size = sizeField(fields[1], place);
        bool ok = false;
        b.images = fields[2].toInt(&ok);
        // The count is tested for being at least 1 before the division. A width of 64 splits into
        // 4 images of 16, but not into 5, since 64 % 5 is 4.
        if (!ok || b.images < 1 || b.size.width() % b.images != 0)
            throw Error(msg::kTsvField,
                        {place, QStringLiteral("the width does not split into %1 images").arg(fields[2])});
        b.pictograms = perImage(fields[3], b.images, place, "pictograms");
        for (const QString& name : b.pictograms)
            checkPictogram(name, place);
        b.colours = perImage(fields[4], b.images, place, "colours");
        for (const QString& pair : b.colours)
            checkColours(pair, place);
        b.overlay = overlayField(fields[5], place);
        b.mask = fields[6].trimmed();
        // "none" is no colour name and is let through here; maskColour() handles it.
        if (b.mask != QLatin1String("none") && !colourNamed(b.mask).isValid())
            throw Error(msg::kUnknownColour, {place, b.mask});
        if (!set.bitmaps.emplace(b.id, b).second)
            throw Error(msg::kDuplicateResource, {place, QStringLiteral("bitmap"), QString::number(b.id)});
    }
}

void parseIcons(ResourceSet& set, const Source& s)
{
    const QString file = set.prefix + QStringLiteral("/icons.tsv");
    for (const auto& [line, fields] : tsvRows(s)) {
        const QString place = file + QStringLiteral(":%1").arg(line);
        if (fields.size() != 5)
            throw Error(msg::kTsvField, {place, QStringLiteral("a row is id, sizes, pictogram, colours and overlay")});
        IconDef icon;
        icon.id = idField(fields[0], place);
        // One icon may be offered in several sizes, which share its pictogram, colours and
        // overlay.
        for (const QString& size : fields[1].split(QLatin1Char(',')))
            icon.sizes.push_back(sizeField(size.trimmed(), place));
        icon.pictogram = fields[2].trimmed();
        checkPictogram(icon.pictogram, place);
        icon.colours = fields[3].trimmed();
        checkColours(icon.colours, place);
        icon.overlay = overlayField(fields[4], place);
        if (!set.icons.emplace(icon.id, icon).second)
            throw Error(msg::kDuplicateResource, {place, QStringLiteral("icon"), QString::number(icon.id)});
    }
}

}  // namespace

// Describes the icon as a bitmap of the size asked for, so that icons go through the same drawing
// code. The size is not compared with the icon's own list, and `images` keeps the default of
// BitmapDef.
BitmapDef IconDef::bitmapAt(const QSize& size) const
{
    BitmapDef b;
    b.id = id;
    b.size = size;
    b.pictograms = QStringList{pictogram};
    b.colours = QStringList{colours};
    b.overlay = overlay;
    b.mask = QStringLiteral("none");
    return b;
}

// The first match, or -1 when there is none. Controls of id -1 cannot be told apart this way; the
// layout finds them by key.
int Template::indexOf(int id) const
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// With the mask "none" the area around a shape is still filled, in silver.
QColor BitmapDef::maskColour() const
{
    return mask == QLatin1String("none") ? colourNamed(QStringLiteral("silver")) : colourNamed(mask);
}

// The order is part of the contract: colourNamed pairs it with its list of names, the overlay
// marks take entries 9 and 12 by number, and the pixels made by drawBitmap are indexes into it.
const QList<QRgb>& sixteenColours()
{
    static const QList<QRgb> table{qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                   qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                   qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

// Ignores blanks around the name but not its case. The position in the list is the palette index:
// "red" is at 9, which is (255, 0, 0). An unknown name gives an invalid colour, which the parsers
// test with isValid().
QColor colourNamed(const QString& name)
{
    static const char* const names[] = {"black", "maroon", "green", "olive",  "navy", "purple",  "teal", "silver",
                                        "gray",  "red",    "lime",  "yellow", "blue", "fuchsia", "aqua", "white"};
    for (int i = 0; i < 16; ++i)
        if (name.trimmed() == QLatin1String(names[i]))
            return QColor(sixteenColours()[i]);
    return {};
}

std::shared_ptr<const ResourceSet> ResourceSet::parse(const QString& prefix)
{
    auto set = std::make_shared<ResourceSet>();
    set->prefix = prefix;
    const Source dialogs = readFile(prefix, "dialogs.json");
    const Source menus = readFile(prefix, "menus.json");
    const Source accelerators = readFile(prefix, "accelerators.json");
    const Source strings = readFile(prefix, "strings.tsv");
    const Source bitmaps = readFile(prefix, "bitmaps.tsv");
    const Source icons = readFile(prefix, "icons.tsv");
    // A single file is enough for a prefix to count as known; the kinds without a file stay empty
    // in the set.
    if (!dialogs.present && !menus.present && !accelerators.present && !strings.present && !bitmaps.present &&
        !icons.present)
        throw Error(msg::kPrefixUnknown, {prefix});
    if (dialogs.present)
        parseDialogs(*set, dialogs);
    if (menus.present)
        parseMenus(*set, menus);
    if (accelerators.present)
        parseAccelerators(*set, accelerators);
    if (strings.present)
        parseStrings(*set, strings);
    if (bitmaps.present)
        parseBitmaps(*set, bitmaps);
    if (icons.present)
        parseIcons(*set, icons);
    return set;
}

// Gives callers of the same prefix one shared, constant set. Entries stay in the cache for the
// life of the program, so a file changed later is not read again through load.
std::shared_ptr<const ResourceSet> ResourceSet::load(const QString& prefix)
{
    static std::mutex lock;
    static std::map<QString, std::shared_ptr<const ResourceSet>> cache;
    // Held during the parsing as well, so two threads that ask for the same prefix do not both
    // parse it. The mutex is not recursive: parse must not call load.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(prefix);
    if (it != cache.end())
        return it->second;
    // If this throws, nothing is stored, and the next call for the prefix tries the files again.
    auto set = parse(prefix);
    cache.emplace(prefix, set);
    return set;
}

}  // namespace zeqtui

// Pictograms drawn with painter paths in a unit square: no antialiasing and
// no text, so the result is the same bytes everywhere.
#include "zeqtui_pictures.h"

#include <functional>
#include <map>

#include <QPainter>
#include <QPainterPath>

#include "zeqtui_error.h"

namespace zeqtui {
namespace {

// A pictogram draws into the square (0,0)-(1,1) with the painter's brush
// (the fill colour) and pen (the line colour) already set.
using Draw = std::function<void(QPainter&)>;

// Draws a bitmap as a row of equal cells, each holding one named shape. drawBitmap looks up the
// cell's name in the pictograms table, sets brush and pen from its colours, scales the painter so
// that the unit square fills the cell, and calls the shape's function. Overlay marks follow in
// pixel coordinates, once that scaling is undone, and the finished image is reduced to the
// sixteen-colour palette. pictogramNames exposes the table's keys, so that resource files can be
// checked against the same table before anything is drawn.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    // Joins the last point to the first, so callers list each corner once.
    path.closeSubpath();
    return path;
}

// Uses the pen alone; the brush has no effect on these strokes.
void lines(QPainter& p, std::initializer_list<QLineF> list)
{
    for (const QLineF& l : list)
        p.drawLine(l);
}

// The one place where a shape gets its name: an entry added here is found by drawBitmap and listed
// by pictogramNames. Coordinates run right and down from the top left corner. Shapes are filled as
// well as outlined, so within one function a later call covers an earlier one and the order of
// calls matters. Most shapes keep a margin, because a line on the very edge of the square could
// fall into the next cell or outside the image.
const std::map<QString, Draw>& pictograms()
{
    static const std::map<QString, Draw> table{
        {QStringLiteral("box"), [](QPainter& p) { p.drawRect(QRectF(0.15, 0.15, 0.7, 0.7)); }},
        {QStringLiteral("circle"), [](QPainter& p) { p.drawEllipse(QRectF(0.15, 0.15, 0.7, 0.7)); }},
        {QStringLiteral("triangle"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.5, 0.12}, {0.9, 0.85}, {0.1, 0.85}}));
         }},
        {QStringLiteral("diamond"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}}));
         }},
        {QStringLiteral("check"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.1, 0.5}, {0.25, 0.38}, {0.42, 0.58}, {0.78, 0.12}, {0.92, 0.25}, {0.42, 0.85}}));
         }},
        {QStringLiteral("cross"),
         [](QPainter& p) {
             // Twelve corners clockwise: each arm has two at its tip, and the four inner ones,
             // such as (0.5, 0.4), lie 0.1 from the centre.
             p.drawPath(polygon({{0.15, 0.25},
                                 {0.25, 0.15},
                                 {0.5, 0.4},
                                 {0.75, 0.15},
                                 {0.85, 0.25},
                                 {0.6, 0.5},
                                 {0.85, 0.75},
                                 {0.75, 0.85},
                                 {0.5, 0.6},
                                 {0.25, 0.85},
                                 {0.15, 0.75},
                                 {0.4, 0.5}}));
         }},
        {QStringLiteral("folder"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.08, 0.25}, {0.38, 0.25}, {0.45, 0.35}, {0.92, 0.35}, {0.92, 0.85}, {0.08, 0.85}}));
         }},
        {QStringLiteral("folder-open"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.08, 0.25}, {0.38, 0.25}, {0.45, 0.35}, {0.8, 0.35}, {0.8, 0.5}, {0.08, 0.5}}));
             // The front flap comes second and shares the line y = 0.5 with the back, so the two
             // parts meet without a gap.
             p.drawPath(polygon({{0.08, 0.85}, {0.2, 0.5}, {0.95, 0.5}, {0.82, 0.85}}));
         }},
        {QStringLiteral("page"),
         [](QPainter& p) {
             // The edge from (0.62, 0.08) to (0.82, 0.28) cuts off the top right corner like a
             // folded page.
             p.drawPath(polygon({{0.2, 0.08}, {0.62, 0.08}, {0.82, 0.28}, {0.82, 0.92}, {0.2, 0.92}}));
             lines(p, {{0.32, 0.45, 0.7, 0.45}, {0.32, 0.6, 0.7, 0.6}, {0.32, 0.75, 0.7, 0.75}});
         }},
        {QStringLiteral("cylinder"),
         [](QPainter& p) {
             // The body goes first, so that the ellipses cover its straight top and bottom edges.
             // Their centres, at y = 0.23 and 0.79, lie close to those edges at 0.25 and 0.8.
             p.drawRect(QRectF(0.15, 0.25, 0.7, 0.55));
             p.drawEllipse(QRectF(0.15, 0.68, 0.7, 0.22));
             p.drawEllipse(QRectF(0.15, 0.12, 0.7, 0.22));
         }},
        {QStringLiteral("table"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.1, 0.18, 0.8, 0.64));
             // Two row lines and one column line; they end exactly on the frame drawn before them.
             lines(p, {{0.1, 0.38, 0.9, 0.38}, {0.1, 0.6, 0.9, 0.6}, {0.4, 0.18, 0.4, 0.82}});
         }},
        {QStringLiteral("index"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.15, 0.12, 0.5, 0.76));
             lines(p, {{0.65, 0.3, 0.88, 0.3}, {0.65, 0.5, 0.88, 0.5}, {0.65, 0.7, 0.88, 0.7}});
         }},
        {QStringLiteral("person"),
         [](QPainter& p) {
             // The head ends at y = 0.4 and the shoulders start at 0.5, so the background shows
             // between them.
             p.drawEllipse(QRectF(0.35, 0.1, 0.3, 0.3));
             p.drawPath(polygon({{0.15, 0.9}, {0.25, 0.5}, {0.75, 0.5}, {0.85, 0.9}}));
         }},
        {QStringLiteral("key"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.08, 0.3, 0.38, 0.38));
             // The shaft starts at x = 0.46, where the ring ends (0.08 + 0.38), and the tooth
             // hangs from the shaft's lower edge at y = 0.54.
             p.drawRect(QRectF(0.46, 0.44, 0.46, 0.1));
             p.drawRect(QRectF(0.76, 0.54, 0.08, 0.16));
         }},
        {QStringLiteral("arrow-right"),
         [](QPainter& p) {
             p.drawPath(polygon(
                 {{0.1, 0.38}, {0.55, 0.38}, {0.55, 0.18}, {0.92, 0.5}, {0.55, 0.82}, {0.55, 0.62}, {0.1, 0.62}}));
         }},
        {QStringLiteral("arrow-left"),
         [](QPainter& p) {
             // The mirror image of "arrow-right", with each x replaced by 1 - x: the tip at 0.92
             // moves to 0.08. A change to one arrow needs the same change in the other.
             p.drawPath(polygon(
                 {{0.9, 0.38}, {0.45, 0.38}, {0.45, 0.18}, {0.08, 0.5}, {0.45, 0.82}, {0.45, 0.62}, {0.9, 0.62}}));
         }},
        {QStringLiteral("question"),
         [](QPainter& p) {
             // The hook is a closed outline that runs along its outer side down to the stem and
             // back along the inner side; the dot is a separate rectangle below it.
             p.drawPath(polygon({{0.25, 0.3},
                                 {0.4, 0.12},
                                 {0.65, 0.12},
                                 {0.78, 0.28},
                                 {0.58, 0.5},
                                 {0.58, 0.65},
                                 {0.42, 0.65},
                                 {0.42, 0.45},
                                 {0.6, 0.3},
                                 {0.5, 0.24},
                                 {0.38, 0.34}}));
             p.drawRect(QRectF(0.42, 0.74, 0.16, 0.14));
         }},
        {QStringLiteral("info"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.4, 0.1, 0.2, 0.18));
             p.drawRect(QRectF(0.4, 0.36, 0.2, 0.52));
         }},
        {QStringLiteral("star"),
         [](QPainter& p) {
             // Ten corners, outer and inner by turns, clockwise from the top point.
             p.drawPath(polygon({{0.5, 0.08},
                                 {0.62, 0.38},
                                 {0.92, 0.4},
                                 {0.68, 0.6},
                                 {0.76, 0.9},
                                 {0.5, 0.74},
                                 {0.24, 0.9},
                                 {0.32, 0.6},
                                 {0.08, 0.4},
                                 {0.38, 0.38}}));
         }},
        {QStringLiteral("octagon"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.35, 0.1},
                                 {0.65, 0.1},
                                 {0.9, 0.35},
                                 {0.9, 0.65},
                                 {0.65, 0.9},
                                 {0.35, 0.9},
                                 {0.1, 0.65},
                                 {0.1, 0.35}}));
         }},
        {QStringLiteral("gear"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.42, 0.08}, {0.58, 0.08}, {0.6, 0.22}, {0.78, 0.22}, {0.78, 0.4},
                                 {0.92, 0.42}, {0.92, 0.58}, {0.78, 0.6}, {0.78, 0.78}, {0.6, 0.78},
                                 {0.58, 0.92}, {0.42, 0.92}, {0.4, 0.78}, {0.22, 0.78}, {0.22, 0.6},
                                 {0.08, 0.58}, {0.08, 0.42}, {0.22, 0.4}, {0.22, 0.22}, {0.4, 0.22}}));
             // The hub is filled with the same brush as the wheel, so it shows by its outline and
             // not as a hole.
             p.drawEllipse(QRectF(0.38, 0.38, 0.24, 0.24));
         }},
        {QStringLiteral("computer"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.12, 0.12, 0.76, 0.52));
             p.drawRect(QRectF(0.3, 0.74, 0.4, 0.14));
         }},
        {QStringLiteral("disk"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.1, 0.3, 0.8, 0.4));
             p.drawEllipse(QRectF(0.7, 0.45, 0.1, 0.1));
         }},
        {QStringLiteral("chain"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.08, 0.3, 0.5, 0.4));
             // The rings overlap between x = 0.42 and 0.58; the right one is filled, so it hides
             // the left one's edge there.
             p.drawEllipse(QRectF(0.42, 0.3, 0.5, 0.4));
         }},
        {QStringLiteral("clock"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
             lines(p, {{0.5, 0.5, 0.5, 0.2}, {0.5, 0.5, 0.72, 0.6}});
         }},
        {QStringLiteral("bars"),
         [](QPainter& p) {
             // The bars share a base line at y = 0.88: 0.55 + 0.33, 0.3 + 0.58 and 0.12 + 0.76. A
             // new height needs a new top to match.
             p.drawRect(QRectF(0.12, 0.55, 0.18, 0.33));
             p.drawRect(QRectF(0.41, 0.3, 0.18, 0.58));
             p.drawRect(QRectF(0.7, 0.12, 0.18, 0.76));
         }},
        {QStringLiteral("lines"),
         [](QPainter& p) {
             lines(p,
                   {{0.12, 0.25, 0.88, 0.25},
                    {0.12, 0.42, 0.88, 0.42},
                    {0.12, 0.58, 0.88, 0.58},
                    {0.12, 0.75, 0.6, 0.75}});
         }},
        {QStringLiteral("plus"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.4, 0.12},
                                 {0.6, 0.12},
                                 {0.6, 0.4},
                                 {0.88, 0.4},
                                 {0.88, 0.6},
                                 {0.6, 0.6},
                                 {0.6, 0.88},
                                 {0.4, 0.88},
                                 {0.4, 0.6},
                                 {0.12, 0.6},
                                 {0.12, 0.4},
                                 {0.4, 0.4}}));
         }},
        {QStringLiteral("sliders"),
         [](QPainter& p) {
             // The rails go first, so that the knobs drawn next cover them; each knob is centred
             // on its rail.
             lines(p, {{0.25, 0.1, 0.25, 0.9}, {0.5, 0.1, 0.5, 0.9}, {0.75, 0.1, 0.75, 0.9}});
             p.drawRect(QRectF(0.15, 0.25, 0.2, 0.15));
             p.drawRect(QRectF(0.4, 0.6, 0.2, 0.15));
             p.drawRect(QRectF(0.65, 0.35, 0.2, 0.15));
         }},
        {QStringLiteral("stack"),
         [](QPainter& p) {
             // Drawn from back to front, each sheet 0.13 further left and 0.22 further down, so
             // the last one lies on top.
             p.drawRect(QRectF(0.38, 0.08, 0.5, 0.38));
             p.drawRect(QRectF(0.25, 0.3, 0.5, 0.38));
             p.drawRect(QRectF(0.12, 0.52, 0.5, 0.38));
         }},
        {QStringLiteral("column"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.3, 0.08, 0.4, 0.84));
             lines(p, {{0.3, 0.3, 0.7, 0.3}, {0.3, 0.5, 0.7, 0.5}, {0.3, 0.7, 0.7, 0.7}});
         }},
        {QStringLiteral("bolt"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.55, 0.05}, {0.2, 0.55}, {0.45, 0.55}, {0.35, 0.95}, {0.8, 0.4}, {0.55, 0.4}}));
         }},
        {QStringLiteral("eye"),
         [](QPainter& p) {
             p.drawPath(polygon({{0.05, 0.5}, {0.3, 0.25}, {0.7, 0.25}, {0.95, 0.5}, {0.7, 0.75}, {0.3, 0.75}}));
             p.drawEllipse(QRectF(0.38, 0.35, 0.24, 0.3));
         }},
        {QStringLiteral("cluster"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.08, 0.1, 0.38, 0.35));
             p.drawRect(QRectF(0.54, 0.1, 0.38, 0.35));
             p.drawRect(QRectF(0.31, 0.55, 0.38, 0.35));
             // The links run from the middle of the upper boxes' lower edges at y = 0.45 to the
             // top of the lower box at y = 0.55.
             lines(p, {{0.27, 0.45, 0.4, 0.55}, {0.73, 0.45, 0.6, 0.55}});
         }},
        {QStringLiteral("layers"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.1, 0.12, 0.8, 0.2));
             p.drawRect(QRectF(0.1, 0.4, 0.8, 0.2));
             p.drawRect(QRectF(0.1, 0.68, 0.8, 0.2));
         }},
        {QStringLiteral("pie"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
             // The slice follows the circle with two straight edges, by way of (0.78, 0.22). It
             // has the same fill as the circle, so the outline alone sets it apart.
             p.drawPath(polygon({{0.5, 0.5}, {0.5, 0.1}, {0.78, 0.22}, {0.9, 0.5}}));
         }},
        {QStringLiteral("globe"),
         [](QPainter& p) {
             p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
             p.drawEllipse(QRectF(0.32, 0.1, 0.36, 0.8));
             lines(p, {{0.1, 0.5, 0.9, 0.5}});
         }},
        {QStringLiteral("network"),
         [](QPainter& p) {
             // The links come first and run between points inside the three boxes, which then
             // cover the line ends.
             lines(p, {{0.5, 0.25, 0.2, 0.75}, {0.5, 0.25, 0.8, 0.75}, {0.2, 0.75, 0.8, 0.75}});
             p.drawRect(QRectF(0.35, 0.08, 0.3, 0.3));
             p.drawRect(QRectF(0.05, 0.62, 0.3, 0.3));
             p.drawRect(QRectF(0.65, 0.62, 0.3, 0.3));
         }},
        {QStringLiteral("window"),
         [](QPainter& p) {
             p.drawRect(QRectF(0.08, 0.12, 0.84, 0.76));
             // Shares its top edge and width with the frame, so just its lower edge at y = 0.3
             // adds a new line, the one under the title bar.
             p.drawRect(QRectF(0.08, 0.12, 0.84, 0.18));
         }},
        {QStringLiteral("blank"), [](QPainter&) {}},
    };
    return table;
}

// The owns-rules mark: a small filled corner at the top right.
void drawRulesMark(QPainter& p, const QRectF& cell)
{
    // A third or so of the cell, but no less than 4 pixels, so the mark stays visible on small
    // images: a cell 16 wide gives 5.6, one 10 wide gives 3.5 and is raised to 4.
    const qreal s = std::max<qreal>(4.0, cell.width() * 0.35);
    p.setPen(QPen(QColor(Qt::black), 0));
    p.setBrush(QColor(sixteenColours()[12]));  // blue
    p.drawPath(polygon({{cell.right() - s, cell.top()}, {cell.right(), cell.top()}, {cell.right(), cell.top() + s}}));
}

// The invalid mark: a red cross over the whole image.
void drawInvalidMark(QPainter& p, const QRectF& cell, int scale)
{
    // Entry 9 of the palette is red. The pen is 2 pixels wide at scale 1 and 4 at scale 2, so the
    // cross keeps its weight against the image.
    p.setPen(QPen(QColor(sixteenColours()[9]), 2.0 * scale, Qt::SolidLine, Qt::FlatCap));
    // A margin of 15 percent on each side: in a cell 16 pixels wide the cross runs from 2.4 to
    // 13.6.
    const QRectF r =
        cell.adjusted(cell.width() * 0.15, cell.height() * 0.15, -cell.width() * 0.15, -cell.height() * 0.15);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

}  // namespace

const QStringList& pictogramNames()
{
    // Built once from the table's keys, in the map's sorted order.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& [name, draw] : pictograms())
            list << name;
        return list;
    }();
    return names;
}

// Cells lie side by side from the left. With four images of 16x16 at scale 2, the image is 128x32
// and the last cell starts at x = 3 * 32 = 96.
QImage drawBitmap(const BitmapDef& def, int scale)
{
    const QSize one = def.imageSize() * scale;
    QImage image(def.size * scale, QImage::Format_RGB32);
    // Whatever a shape leaves uncovered keeps this colour; "blank" leaves the whole cell in it.
    image.fill(def.maskColour());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < def.images; ++i) {
        // value(i) gives an empty name when the list is too short, and that ends in the same error
        // as an unknown name.
        const auto draw = pictograms().find(def.pictograms.value(i));
        if (draw == pictograms().end())
            throw Error(msg::kUnknownPictogram, {QStringLiteral("bitmap %1").arg(def.id), def.pictograms.value(i)});
        // The fill comes first, then the line: "red/white" is a red shape with white lines, and
        // plain "red" gets black ones.
        const QStringList colours = def.colours.value(i).split(QLatin1Char('/'));
        const QColor fill = colourNamed(colours.value(0));
        const QColor line = colourNamed(colours.value(1, QStringLiteral("black")));
        const QRectF cell(QPointF(i * one.width(), 0), QSizeF(one));
        p.save();
        // Maps the unit square onto the cell: with cells of 16 pixels, the point (0.5, 0.5) of
        // image 1 lands at (24, 8). The restore after the drawing undoes this, because the marks
        // below work in pixels.
        p.translate(cell.topLeft());
        p.scale(one.width(), one.height());
        p.setBrush(fill);
        p.setPen(QPen(line, 0));  // cosmetic: one pixel at any scale
        draw->second(p);
        p.restore();
        if (def.overlay == QLatin1String("rules"))
            drawRulesMark(p, cell);
        else if (def.overlay == QLatin1String("invalid"))
            drawInvalidMark(p, cell, scale);
    }
    // The painter has to let go of the image before it is converted.
    p.end();
    // Pixels become indexes into sixteenColours. Without antialiasing the shapes bring no blended
    // colours, and dithering is avoided so that flat areas stay flat.
    return image.convertToFormat(QImage::Format_Indexed8, sixteenColours(), Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace zeqtui

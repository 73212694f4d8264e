// Dialog units: the templates' measure. One unit across is a quarter of the
// font's mean width of A-Z and a-z, one unit down an eighth of its height
// (DejaVu Sans 9 pt at 96 dpi: 1.851 x 1.75 pixels).
#pragma once

#include <QFont>
#include <QSize>

namespace zeqtui {

struct DialogUnits {
    qreal x = 0;  // pixels per unit across
    qreal y = 0;  // pixels per unit down
    int pixelsX(int units) const { return qRound(units * x); }
    int pixelsY(int units) const { return qRound(units * y); }
    QSize pixels(QSize units) const { return QSize(pixelsX(units.width()), pixelsY(units.height())); }
};

// The units of `font` (the application font when none is given).
DialogUnits dialogUnits(const QFont& font);
DialogUnits dialogUnits();

}  // namespace zeqtui

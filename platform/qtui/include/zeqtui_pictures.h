// The pictures of bitmaps.tsv: each image is a pictogram drawn with
// painter paths in two of the 16 colours, optionally with an overlay (the
// "rules" corner mark or the "invalid" red cross), on the mask colour.
// There is no text in a picture, so the bytes come out the same on every
// machine. The build-time tool draws them; tests and the tool share this.
#pragma once

#include <QImage>
#include <QStringList>

#include "zeqtui_resources.h"

namespace zeqtui {

// The names of the pictograms the layer can draw.
const QStringList& pictogramNames();

// Draws bitmap `def` at `scale` (1, or 2 for the @2x picture) as an 8-bit
// indexed image over the 16 colours (saved as BMP it is written with 4 bits
// a pixel). Throws Error 1303 for an unknown pictogram.
QImage drawBitmap(const BitmapDef& def, int scale);

}  // namespace zeqtui

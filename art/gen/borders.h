#pragma once

#include "borderdesign.h"

#include <QImage>
#include <QString>

// The border catalogue: 176 numbered borders, each a frame around a pure white window.
namespace artgen {

constexpr int kBorderCount = 176;

// The designs of borders 1..kBorderCount (index 0 is border 1).
const QList<BorderDesign>& catalogue();

// Draws one design as a 320 x 240 opaque picture: pure white exactly inside the window, nowhere else.
QImage renderBorder(const BorderDesign& design);

// The border shown when no catalogue file loads: sea shells on sand.
QImage renderSampleBorder();

// Writes <dir>/1.bmp .. <dir>/176.bmp as 24-bit Windows bitmaps, drawing on several threads.
bool writeCatalogue(const QString& dir, QString* error);

// Borders first..last as a numbered grid, for judging them side by side.
QImage contactSheet(int first = 1, int last = kBorderCount);

} // namespace artgen

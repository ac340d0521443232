/*
 * Declares the painters that each cover the frame's canvas with one pattern, all with the same
 * signature so that a Painter pointer can hold any of them. A pattern takes its colours from the
 * palette and its sizes, angles or positions from the random generator, so the number and order of
 * draws inside it decide the picture. Most patterns ignore the window; three read it to line up
 * with the opening. The base fill has a signature of its own and serves as the first layer under
 * many patterns.
 */
#pragma once

#include "borderdesign.h"

// The pattern families of the frame, each filling the whole 320 x 240 canvas.
namespace artgen::patterns {

using Painter = void (*)(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);

// Geometric patterns.
void stripes(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void dots(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void gingham(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void plaid(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void chevron(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
// Takes the centre of the window's bounding box as the origin of its rays.
void sunburst(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
// Strokes the window's own outline, so a change of window shape changes every band.
void rings(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void mosaic(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void argyle(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void scales(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void honeycomb(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void waves(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);

// Scattered motifs.
void flowers(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void hearts(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void stars(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void confetti(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void leaves(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void snowflakes(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void bubbles(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void bokeh(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void balloons(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void fireworks(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);

// Materials and edgings.
void wood(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void marble(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void lace(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
// Lays its stem along an offset copy of the window outline.
void vine(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);
void shells(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng);

// A gentle top-to-bottom gradient of the palette's base colour over the whole canvas.
void baseFill(QPainter& p, const QColor& colour, double spread = 0.08);

} // namespace artgen::patterns

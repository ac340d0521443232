#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace fw {

// Draws `image` stretched to `target` (logical coordinates of the painter) by the one rule every
// picture of the program is shown with. At one pixel per logical pixel it is drawn as it is, each
// pixel taking the nearest picture pixel. On a scaled screen that same unscaled drawing is
// magnified, nearest pixel again, to the target's rounded device rectangle and copied there pixel
// for pixel: what a shot reads back (one pixel per logical pixel) looks on screen as the area it
// came from, two controls of one size show a picture alike wherever they stand, and a picture in a
// window above another stays on the same device pixels.
void drawPixels(QPainter& painter, const QRect& target, const QImage& image);

} // namespace fw

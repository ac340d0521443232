/*
 * Paints the geometric patterns in layers: usually a flat or graded ground first, then repeated
 * shapes, each layer covering or tinting the one below. Many grids start off the canvas and run
 * past its far edges so that cut shapes fill the borders. Proportions are drawn from the random
 * generator once, before the loops; the mosaic and the honeycomb draw again for each cell to vary
 * its colour. Only the sunburst and the rings look at the window. Pen and brush are left as last
 * set, so a caller should not count on their earlier values.
 */
#include "paint.h"
#include "patterns.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace artgen::patterns {
namespace {

constexpr double W = kBorderWidth;
constexpr double H = kBorderHeight;
const QRectF kCanvas(0, 0, W, H);

} // namespace

void baseFill(QPainter& p, const QColor& colour, double spread)
{
    // The axis leans, ending at (96, 240) on a 320 x 240 canvas, so the tone also shifts a little
    // from left to right. Beyond the axis the end colours continue: the bottom right corner lies
    // at about 1.32 along it and simply takes the second colour.
    QLinearGradient g(0, 0, W * 0.3, H);
    g.setColorAt(0, darker(colour, -spread));
    g.setColorAt(1, darker(colour, spread));
    p.fillRect(kCanvas, g);
}

void stripes(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base);
    // The index range must match the five angles in the list.
    const double angle = QList<double>{0, 45, -45, 90, 30}[rng.integer(0, 4)];
    const double width = rng.real(9, 16);
    const bool pinstripe = rng.chance(0.6);
    p.save();
    p.translate(W / 2, H / 2);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    // The origin is now the canvas centre, whose corners are 200 away, so reaching 260 each way
    // covers the canvas at whatever angle was chosen. Stepping by two widths leaves a gap as wide
    // as the stripe.
    for (double x = -260; x < 260; x += width * 2) {
        p.fillRect(QRectF(x, -260, width, 520), c.light);
        // The pinstripe sits in the middle of the gap: with a width of 10 the stripe spans 0 to
        // 10, the gap 10 to 20 and the pinstripe 14 to 16.
        if (pinstripe)
            p.fillRect(QRectF(x + width * 1.5 - 1, -260, 2, 520), withAlpha(c.accent, 200));
    }
    p.restore();
}

void dots(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base);
    const double spacing = rng.real(20, 28);
    const double radius = spacing * rng.real(0.2, 0.28);
    const bool twoTone = rng.chance(0.5);
    p.setPen(Qt::NoPen);
    int row = 0;
    // A row step of 0.87 with odd rows shifted by half a spacing puts diagonal neighbours about
    // one spacing apart, the same as neighbours within a row.
    for (double y = 0; y < H + spacing; y += spacing * 0.87, ++row) {
        for (double x = (row % 2) * spacing / 2; x < W + spacing; x += spacing) {
            // Reads as (twoTone && row % 2) ? accent : light, so only odd rows change colour.
            p.setBrush(twoTone && row % 2 ? c.accent : c.light);
            p.drawEllipse(QPointF(x, y), radius, radius);
        }
    }
}

void gingham(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.light);
    const double band = rng.real(10, 16);
    // The tint must stay translucent: where a column and a row cross it is laid twice, which gives
    // the deeper squares of the check.
    const QColor tint = withAlpha(c.base, 150);
    for (double x = 0; x < W; x += band * 2)
        p.fillRect(QRectF(x, 0, band, H), tint);
    for (double y = 0; y < H; y += band * 2)
        p.fillRect(QRectF(0, y, W, band), tint);
}

void plaid(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.base);
    const double repeat = rng.real(56, 72);
    struct Band
    {
        double offset, width;
        QColor colour;
    };
    // Offsets and widths are fractions of the repeat and do not overlap. The last band ends at
    // 0.75 + 0.14 = 0.89, so the ground shows before the next repeat begins.
    const QList<Band> bands{{0, repeat * 0.3, withAlpha(c.dark, 110)},
                            {repeat * 0.38, repeat * 0.1, withAlpha(c.light, 150)},
                            {repeat * 0.6, repeat * 0.04, withAlpha(c.accent, 220)},
                            {repeat * 0.75, repeat * 0.14, withAlpha(c.accent2, 90)}};
    // One loop serves both directions; running to the canvas width is enough for the rows too,
    // because the canvas is wider than it is high.
    for (double start = -repeat; start < W + repeat; start += repeat) {
        for (const Band& b : bands) {
            p.fillRect(QRectF(start + b.offset, 0, b.width, H), b.colour);
            p.fillRect(QRectF(0, start + b.offset, W, b.width), b.colour);
        }
    }
}

void chevron(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.base);
    const double height = rng.real(14, 20);
    const double span = height * 1.6;
    // The base colour stands in every second place, so light and accent zigzags are separated by
    // bands that match the ground.
    const QList<QColor> colours{c.light, c.base, c.accent2, c.base};
    int band = 0;
    for (double y = -height * 2; y < H + height * 2; y += height, ++band) {
        QPainterPath zig;
        zig.moveTo(-span, y);
        for (double x = -span; x <= W + span; x += span * 2) {
            zig.lineTo(x + span, y + height * 0.9);
            zig.lineTo(x + span * 2, y);
        }
        zig.lineTo(W + span * 3, y + height);
        for (double x = W + span * 3; x >= -span; x -= span * 2) {
            zig.lineTo(x - span, y + height * 1.9);
            zig.lineTo(x - span * 2, y + height);
        }
        zig.closeSubpath();
        p.fillPath(zig, colours[band % colours.size()]);
    }
}

void sunburst(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng)
{
    const QPointF centre = window.boundingRect().center();
    p.fillRect(kCanvas, c.base);
    // Doubling keeps the count even, so painted and empty wedges alternate all the way round. With
    // 28 rays, 14 wedges are painted, each about 12.9 degrees wide.
    const int rays = rng.integer(14, 20) * 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c.light);
    for (int i = 0; i < rays; i += 2) {
        const double a0 = 2 * M_PI * i / rays;
        const double a1 = 2 * M_PI * (i + 1) / rays;
        QPolygonF ray{centre, centre + QPointF(std::cos(a0), std::sin(a0)) * 400,
                      centre + QPointF(std::cos(a1), std::sin(a1)) * 400};
        p.drawPolygon(ray);
    }
    QRadialGradient glow(centre, 220);
    // Nothing is tinted within 0.4 * 220 = 88 of the centre; the darkening grows from there and
    // keeps its full strength beyond 220.
    glow.setColorAt(0.4, withAlpha(c.accent2, 0));
    glow.setColorAt(1, withAlpha(c.dark, 90));
    p.fillRect(kCanvas, glow);
}

void rings(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng)
{
    const QList<QColor> colours = rng.chance(0.5) ? QList<QColor>{c.dark, c.base, c.accent, c.accent2, c.light}
                                                  : QList<QColor>{c.base, c.light, c.base, c.accent2, c.accent};
    // With a step of 8 the widest pen is 2 * 14 * 8 = 224, reaching 112 to either side of the
    // edge. The inner half of each pen paints the window area as well.
    const double step = rng.real(7, 10);
    // Shows outside the fourteenth band. A fifteenth would have index 15 % 5 = 0, this same
    // colour, so the sequence carries on without a break.
    p.fillRect(kCanvas, colours.front());
    // Pens centred on the window's edge, widest first: each leaves a band `step` wide outside the next.
    for (int i = 14; i >= 1; --i)
        p.strokePath(window,
                     QPen(colours[i % colours.size()], 2 * i * step, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void mosaic(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    const double side = rng.real(26, 34);
    const double h = side * 0.866;
    const QList<QColor> tones{c.base, c.light, c.accent, c.base, c.accent2};
    p.setPen(QPen(withAlpha(c.light, 170), 1.0));
    int row = 0;
    for (double y = -h; y < H + h; y += h, ++row) {
        // Odd rows start at -side / 2, where the first slanted edge runs from x = 0 down to x =
        // -side / 2. The triangles therefore cover the left border, which matters as no ground is
        // painted.
        const double shift = (row % 2) * side / 2;
        for (double x = -side + shift; x < W + side; x += side) {
            for (int up = 0; up < 2; ++up) {
                QPolygonF tri =
                    up ? QPolygonF{QPointF(x, y + h), QPointF(x + side, y + h), QPointF(x + side / 2, y)}
                       : QPolygonF{QPointF(x + side / 2, y), QPointF(x + side * 1.5, y), QPointF(x + side, y + h)};
                const QColor tone = tones[rng.integer(0, int(tones.size()) - 1)];
                p.setBrush(mix(tone, c.base, rng.real(0.3, 0.7)));
                p.drawPolygon(tri);
            }
        }
    }
}

void argyle(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.base);
    const double w = rng.real(36, 44);
    const double h = w * 1.35;
    p.setPen(Qt::NoPen);
    int row = 0;
    for (double y = -h; y < H + h; y += h / 2, ++row) {
        for (double x = -w + (row % 2) * w / 2; x < W + w; x += w) {
            QPolygonF d{QPointF(x, y - h / 2), QPointF(x + w / 2, y), QPointF(x, y + h / 2), QPointF(x - w / 2, y)};
            // Only even rows are drawn, so diamonds meet tip to tip, h apart. Testing row % 4 then
            // alternates them: row 0 is light, row 2 accent2, row 4 light again.
            p.setBrush(row % 4 < 2 ? c.light : c.accent2);
            if (row % 2 == 0)
                p.drawPolygon(d);
        }
    }
    QPen dash(c.dark, 1.0, Qt::DashLine);
    p.setPen(dash);
    for (double x = -H * 2; x < W + H * 2; x += w) {
        // The sideways run of H * w / h keeps the dashes parallel to the sides of the diamonds.
        p.drawLine(QPointF(x, 0), QPointF(x + H * w / h, H));
        p.drawLine(QPointF(x, 0), QPointF(x - H * w / h, H));
    }
}

void scales(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.dark);
    const double r = rng.real(11, 15);
    int row = 0;
    for (double y = -r; y < H + r * 2; y += r * 0.75, ++row) {
        // The clamp is needed because the first row lies above the canvas and the last ones may
        // lie below it.
        const double t = std::clamp(y / H, 0.0, 1.0);
        for (double x = (row % 2) * r; x < W + r * 2; x += r * 2) {
            QRadialGradient g(QPointF(x, y + r * 0.9), r * 1.2);
            const QColor tone = mix(c.light, c.base, t);
            g.setColorAt(0, darker(tone, -0.2));
            g.setColorAt(0.8, tone);
            g.setColorAt(1, darker(tone, 0.2));
            p.setPen(QPen(darker(tone, 0.3), 0.8));
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }
}

void honeycomb(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.dark);
    const double r = rng.real(12, 16);
    // The width of a hexagon standing on a corner. For r = 14 the columns are about 24.2 apart,
    // the rows 21, and odd rows shift by 12.1.
    const double dx = r * std::sqrt(3.0);
    int row = 0;
    p.setPen(QPen(darker(c.base, 0.35), 1.6));
    for (double y = -r; y < H + r * 2; y += r * 1.5, ++row) {
        for (double x = (row % 2) * dx / 2; x < W + dx; x += dx) {
            // The 0.8 taken off is half of the 1.6 pen, whose outer half fills the room left
            // between cells.
            const QPolygonF hex = regularPolygon(QPointF(x, y), r - 0.8, r - 0.8, 6, 30);
            QLinearGradient g(x, y - r, x, y + r);
            const QColor tone = rng.chance(0.18) ? c.accent : mix(c.base, c.light, rng.real(0, 0.5));
            g.setColorAt(0, darker(tone, -0.18));
            g.setColorAt(1, darker(tone, 0.1));
            p.setBrush(g);
            p.drawPolygon(hex);
        }
    }
}

void waves(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.light);
    const double amplitude = rng.real(4, 7);
    const double length = rng.real(36, 50);
    const double spacing = rng.real(13, 18);
    // Enough bands to pass the bottom edge: a spacing of 15 gives 16 + 3 = 19, and the last one
    // starts at -15 + 18 * 15 = 255.
    const int bands = int(H / spacing) + 3;
    for (int i = 0; i < bands; ++i) {
        const double y0 = -spacing + i * spacing;
        const double phase = i * 1.1;
        QPainterPath wave;
        // Each wave is filled down past the bottom edge, and the next one covers all but a strip
        // of it. The extra 10 keeps the closing line of the outline out of view.
        wave.moveTo(0, H + 10);
        for (double x = 0; x <= W; x += 4)
            wave.lineTo(x, y0 + amplitude * std::sin(2 * M_PI * x / length + phase));
        wave.lineTo(W, H + 10);
        wave.closeSubpath();
        const double t = double(i) / bands;
        QColor tone = mix(c.light, c.base, t);
        if (i % 3 == 2)
            tone = mix(tone, c.accent, 0.35);
        p.fillPath(wave, tone);
        p.strokePath(wave, QPen(withAlpha(darker(c.light, -0.5), 120), 1.2));
    }
}

} // namespace artgen::patterns

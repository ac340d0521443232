/*
 * Paints materials and edgings by building up translucent strokes and soft gradients over a ground
 * colour. Wood clips the canvas into four pieces and runs the same grain routine in each, while
 * marble strokes wandering paths over blurred clouds. Lace, vine and shells begin with the shared
 * base fill and then place small ornaments, at scattered points or along the window's outline.
 * Later layers hide or tint earlier ones, so the order of the drawing steps matters. Only the vine
 * reads the window.
 */
#include "motifs.h"
#include "paint.h"
#include "patterns.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace artgen::patterns {
namespace {

constexpr double W = kBorderWidth;
constexpr double H = kBorderHeight;
const QRectF kCanvas(0, 0, W, H);

// Grain running along x over `area`, for one mitred piece of a wooden frame.
void grain(QPainter& p, const QRectF& area, const Palette& c, Rng& rng)
{
    QLinearGradient shade(0, area.top(), 0, area.bottom());
    shade.setColorAt(0, darker(c.base, -0.06));
    shade.setColorAt(1, darker(c.base, 0.06));
    p.fillRect(area, shade);
    // The step is drawn anew after every line, which keeps the grain from looking ruled.
    for (double y = area.top(); y < area.bottom(); y += rng.real(1.6, 3.4)) {
        QPainterPath line;
        const double wobble = rng.real(0.5, 2.5);
        const double period = rng.real(60, 160);
        const double phase = rng.real(0, 6.3);
        line.moveTo(area.left(), y);
        for (double x = area.left(); x <= area.right(); x += 6)
            line.lineTo(x, y + wobble * std::sin(x / period * 2 * M_PI + phase));
        const QColor tone = rng.chance(0.5) ? c.accent : c.light;
        p.strokePath(line, QPen(withAlpha(tone, rng.integer(50, 140)), rng.real(0.5, 1.5)));
    }
    // Knots are placed anywhere in the area, while the caller's clip shows just one piece of it,
    // so some may be cut or not appear at all. Their rings fade outwards, with alpha 125, 100, 75
    // and 50.
    for (int i = rng.integer(1, 3); i > 0; --i) {
        const QPointF knot(rng.real(area.left(), area.right()), rng.real(area.top(), area.bottom()));
        p.setBrush(Qt::NoBrush);
        for (int ring = 1; ring <= 4; ++ring) {
            p.setPen(QPen(withAlpha(c.accent, 150 - ring * 25), 0.9));
            p.drawEllipse(knot, ring * 2.6, ring * 1.1);
        }
    }
}

QPainterPath veinPath(Rng& rng)
{
    // Starts 10 outside the top or bottom edge, so the end of the vein is not seen there.
    QPointF at(rng.real(-20, W + 20), rng.chance(0.5) ? -10.0 : H + 10.0);
    // Angles are in radians with y pointing down. Values from 0.3 to 2.8 have a positive sine and
    // lead down from the top edge; the negated ones lead up from the bottom.
    double heading = at.y() < 0 ? rng.real(0.3, 2.8) : -rng.real(0.3, 2.8);
    QPainterPath path(at);
    // Each of the 22 curves adds two moves of 8 to 14, and the heading carries over between them,
    // so the vein wanders without sharp turns. The middle point only bends the curve.
    for (int i = 0; i < 22; ++i) {
        heading += rng.real(-0.5, 0.5);
        const QPointF mid = at + QPointF(std::cos(heading), std::sin(heading)) * rng.real(8, 14);
        heading += rng.real(-0.4, 0.4);
        const QPointF end = mid + QPointF(std::cos(heading), std::sin(heading)) * rng.real(8, 14);
        path.quadTo(mid, end);
        at = end;
    }
    return path;
}

} // namespace

void wood(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    // Four mitred pieces: the joints run at 45 degrees from the corners.
    const double m = H / 2;
    // With m = 120 the top and bottom pieces are trapezoids meeting along y = 120 from x = 120 to
    // 200, and the sides are triangles. Together they cover the canvas.
    const QPolygonF top{QPointF(0, 0), QPointF(W, 0), QPointF(W - m, m), QPointF(m, m)};
    const QPolygonF bottom{QPointF(0, H), QPointF(m, m), QPointF(W - m, m), QPointF(W, H)};
    const QPolygonF left{QPointF(0, 0), QPointF(m, m), QPointF(0, H)};
    const QPolygonF right{QPointF(W, 0), QPointF(W, H), QPointF(W - m, m)};
    for (const QPolygonF* piece : {&top, &bottom}) {
        p.save();
        p.setClipRegion(QRegion(piece->toPolygon()));
        grain(p, kCanvas, c, rng);
        p.restore();
    }
    for (const QPolygonF* piece : {&left, &right}) {
        p.save();
        // The clip has to be set before the painter is moved and turned, because the piece is
        // given in canvas coordinates.
        p.setClipRegion(QRegion(piece->toPolygon()));
        p.translate(W / 2, H / 2);
        p.rotate(90);
        // Swapped sides: a 240 x 320 area about the origin becomes the full 320 x 240 canvas after
        // the quarter turn, and the grain runs vertically.
        grain(p, QRectF(-H / 2, -W / 2, H, W), c, rng);
        p.restore();
    }
    // Drawn after the clips are gone, so the joint lines cover the seams at full width.
    p.setPen(QPen(withAlpha(c.dark, 150), 1.2));
    p.drawLine(QPointF(0, 0), QPointF(m, m));
    p.drawLine(QPointF(W, 0), QPointF(W - m, m));
    p.drawLine(QPointF(0, H), QPointF(m, m));
    p.drawLine(QPointF(W, H), QPointF(W - m, m));
}

void marble(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    p.fillRect(kCanvas, c.base);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        const QPointF at(rng.real(0, W), rng.real(0, H));
        const double r = rng.real(30, 80);
        QRadialGradient cloud(at, r);
        const QColor tone = rng.chance(0.6) ? c.light : c.accent;
        cloud.setColorAt(0, withAlpha(tone, rng.integer(40, 80)));
        // Fading to nothing at the radius hides the rim of the ellipse drawn below.
        cloud.setColorAt(1, withAlpha(tone, 0));
        p.setBrush(cloud);
        p.drawEllipse(at, r, r);
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        // Kept in a variable because both strokes must follow the same path; a second call would
        // give another vein. The wide faint stroke makes a halo around the thin strong one.
        const QPainterPath vein = veinPath(rng);
        p.strokePath(vein, QPen(withAlpha(c.accent, 40), rng.real(3, 5), Qt::SolidLine, Qt::RoundCap));
        p.strokePath(vein,
                     QPen(withAlpha(c.accent, rng.integer(120, 190)), rng.real(0.6, 1.6), Qt::SolidLine, Qt::RoundCap));
    }
    for (int i = 0; i < 3; ++i)
        p.strokePath(veinPath(rng), QPen(withAlpha(c.accent2, 200), 0.9, Qt::SolidLine, Qt::RoundCap));
}

void lace(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base, 0.05);
    const double spacing = rng.real(7, 9);
    p.setPen(QPen(withAlpha(c.light, 110), 0.7));
    // Starting a full canvas height to the left and ending as far to the right lets both sets of
    // diagonals reach every corner.
    for (double x = -H; x < W + H; x += spacing) {
        p.drawLine(QPointF(x, 0), QPointF(x + H, H));
        p.drawLine(QPointF(x, 0), QPointF(x - H, H));
    }
    // Rosettes of the lace.
    for (const QPointF& at : scatter(rng, 34, 4, W, H)) {
        p.setPen(QPen(c.light, 1.1));
        // Nearly opaque, so the mesh hardly shows through the rosette.
        p.setBrush(withAlpha(c.base, 230));
        p.drawEllipse(at, 6.5, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(c.light);
        // Eight beads, 45 degrees apart. At distance 9.5 and radius 1.6 they begin at 7.9, clear
        // of the disc of radius 6.5.
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI / 4 * i;
            p.drawEllipse(at + QPointF(std::cos(a), std::sin(a)) * 9.5, 1.6, 1.6);
        }
        p.drawEllipse(at, 2.2, 2.2);
    }
}

void vine(QPainter& p, const Palette& c, const QPainterPath& window, Rng& rng)
{
    baseFill(p, c.base, 0.06);
    p.setPen(Qt::NoPen);
    for (const QPointF& at : scatter(rng, 15, 5, W, H)) {
        p.setBrush(withAlpha(c.light, 150));
        p.drawEllipse(at, 1.3, 1.3);
    }
    const QList<OutlinePoint> points = pointsAlong(offsetOutline(window, 13), 5);
    QPainterPath stem;
    for (int i = 0; i < points.size(); ++i) {
        // Swings the stem up to 3.5 to either side along the normal, one full wave in about 11.4
        // points.
        const QPointF at = points[i].at + points[i].normal * 3.5 * std::sin(i * 0.55);
        if (i == 0)
            stem.moveTo(at);
        else
            stem.lineTo(at);
    }
    // Joins the last point to the first, so the stem runs right round the window.
    stem.closeSubpath();
    const QColor green = mix(c.accent, c.dark, 0.35);
    p.strokePath(stem, QPen(green, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < points.size(); i += 3) {
        const OutlinePoint& pt = points[i];
        // Leaves switch sides: i = 0 gives -1, i = 3 gives 1, i = 6 gives -1. Each leans 50
        // degrees from the normal.
        const double side = (i / 3) % 2 ? 1 : -1;
        const double angle = qRadiansToDegrees(std::atan2(pt.normal.y(), pt.normal.x())) + side * 50;
        // Repeats the stem's sine offset so that the leaf stays attached; the two formulas must
        // change together.
        drawLeaf(p, pt.at + pt.normal * 3.5 * std::sin(i * 0.55), rng.real(9, 12), angle, c.accent,
                 withAlpha(c.light, 160));
    }
    for (int i = 5; i < points.size(); i += 11) {
        // Flowers sit 6 along the normal, beyond the stem's largest swing of 3.5.
        const OutlinePoint& pt = points[i];
        drawFlower(p, pt.at + pt.normal * 6, rng.real(6, 8), 5, rng.real(0, 72), c.accent2, darker(c.accent2, 0.35));
    }
}

void shells(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base, 0.05);
    // Sand: fine grains of lighter and darker tone, then faint ripples.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 1800; ++i) {
        p.setBrush(withAlpha(rng.chance(0.5) ? darker(c.base, 0.25) : c.light, rng.integer(60, 140)));
        const double r = rng.real(0.35, 0.9);
        p.drawEllipse(QPointF(rng.real(0, W), rng.real(0, H)), r, r);
    }
    for (double y = 6; y < H; y += rng.real(9, 14)) {
        QPainterPath ripple;
        ripple.moveTo(0, y);
        const double phase = rng.real(0, 6.3);
        for (double x = 0; x <= W; x += 6)
            ripple.lineTo(x, y + 2.2 * std::sin(x / 28 + phase));
        p.strokePath(ripple, QPen(withAlpha(c.light, 110), 1.2));
    }
    for (const QPointF& at : scatter(rng, 40, 10, W, H)) {
        const double turn = rng.real(-40, 40);
        // Two of the six values give a scallop and two, 4 and 5, fall through to the pebble; the
        // spiral and the starfish have one each.
        switch (rng.integer(0, 5)) {
        case 0:
        case 1:
            drawScallopShell(p, at, rng.real(24, 30), turn, rng.chance(0.5) ? c.accent2 : c.light,
                             darker(c.accent, 0.2));
            break;
        case 2:
            drawSpiralShell(p, at, rng.real(24, 30), turn + 30, c.accent, darker(c.accent, 0.35));
            break;
        case 3:
            drawStarfish(p, at, rng.real(11, 14), turn, c.accent);
            break;
        default: {
            // Set again so that a pebble does not depend on the pen left by the shapes drawn
            // before it.
            p.setPen(Qt::NoPen);
            QRadialGradient stone(at + QPointF(-2, -2), 7);
            const QColor tone = mix(c.dark, c.light, rng.real(0.4, 0.8));
            stone.setColorAt(0, darker(tone, -0.25));
            stone.setColorAt(1, tone);
            p.setBrush(stone);
            p.drawEllipse(at, rng.real(5, 8), rng.real(3.5, 5.5));
            break;
        }
        }
    }
}

} // namespace artgen::patterns
